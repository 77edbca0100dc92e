#pragma once

#include <string_view>

#include "data/client_dataset.h"
#include "data/dataset/query_back_end.h"

namespace rvx {

/// A client dataset in front of the query. The two share the fetched rows, each with a cursor of its own.
class BufferedBackEnd : public BackEnd, private TClientDataSet::Provider {
 public:
  /// Becomes the provider of `cds`. All three must outlive it.
  BufferedBackEnd(TClientDataSet& cds, QueryBackEnd& query, DatabaseLink& link);

  const Command& command() const override { return cds_.command(); }
  void Open() override;
  void Close() override;
  void Execute() override;
  void AssignParam(int position, std::string_view value, std::string_view type) override;
  bool Write(const RowWrite& write) override;
  bool FindRecord(std::string_view table, std::string_view where) override { return query_.FindRecord(table, where); }
  void Delete(std::string_view table, std::string_view where) override { query_.Delete(table, where); }

 private:
  void Load() override;
  std::int64_t ExecuteCommand() override;
  void HandOverCommand(bool trace_params);
  void ReplaceOracleSession();
  void KillInactiveSession();

  TClientDataSet& cds_;
  QueryBackEnd& query_;
  DatabaseLink& link_;
};

/// Traces and executes the command of `cds`, with recovery. Failures are logged under `tag`.
void ExecuteBuffered(TClientDataSet& cds, DatabaseLink& link, std::string_view tag);

}  // namespace rvx
