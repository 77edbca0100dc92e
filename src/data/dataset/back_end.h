#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/command.h"
#include "data/dataset/submitted_row.h"

namespace rvx {

/// An insert, or with a condition an update, of the submitted columns.
struct RowWrite {
  std::string table;
  std::optional<std::string> where;
  const SubmittedRow& row;
  /// May be empty. Runs before the columns are read.
  std::function<void()> before_post;

  /// Runs the hook and answers whether there is then anything to write.
  bool Ready() const {
    if (before_post) before_post();
    return !row.empty();
  }
};

/// The operations of a TXDS that differ between its direct, buffered and remote forms.
class BackEnd {
 public:
  virtual ~BackEnd() = default;
  /// The statement that Open and Execute run.
  virtual const Command& command() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void Execute() = 0;
  virtual void AssignParam(int position, std::string_view value, std::string_view type) = 0;
  /// False when the edit state is to stay as it is.
  virtual bool Write(const RowWrite& write) = 0;
  virtual bool FindRecord(std::string_view table, std::string_view where) = 0;
  virtual void Delete(std::string_view table, std::string_view where) = 0;
};

inline void BindParameters(BackEnd& back_end, const RowLists& lists) {
  int position = 0;
  for (const TypedValue& value : lists.parameters) back_end.AssignParam(position++, value.text, {&value.letter, 1});
}

}  // namespace rvx
