#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/client_dataset.h"
#include "data/dataset/back_end.h"
#include "data/dataset/database_link.h"
#include "platform/xml.h"

namespace rvx {

/// Describes statements in requests for the web service. No request is sent from here, so the client dataset stays
/// without data, and a row write throws its own statement.
class RemoteBackEnd : public BackEnd {
 public:
  /// `cds` is the dataset's own pointer, null until it is buffered. Both must outlive the back end.
  RemoteBackEnd(const std::unique_ptr<TClientDataSet>& cds, DatabaseLink& link) : cds_(cds), link_(link) {}

  const Command& command() const override { return Client().command(); }
  void Open() override;
  void Close() override {}
  void Execute() override;
  void AssignParam(int position, std::string_view value, std::string_view type) override;
  bool Write(const RowWrite& write) override;
  bool FindRecord(std::string_view table, std::string_view where) override;
  void Delete(std::string_view table, std::string_view where) override;

 private:
  TClientDataSet& Client() const;
  XmlNode StartRequest() const;
  void TakeReply(std::string_view bytes);
  std::string ByteArrayToStream(std::string_view bytes) const;

  const std::unique_ptr<TClientDataSet>& cds_;
  DatabaseLink& link_;
  XmlNode pnode_ = XmlDocument::WithRoot("params").Root();
};

}  // namespace rvx
