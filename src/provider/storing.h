#pragma once

// What the operations that store long values share.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rvx {

struct ProviderState;

/// A file in the start folder's "temp" folder, whose name ends with a serial number of the session. It is deleted
/// with its owner.
class ScratchFile {
 public:
  ScratchFile(const ProviderState& state, std::string_view prefix, std::string_view extension = {});
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  const std::filesystem::path path;
};

struct ColumnValue {
  std::string_view column;
  std::string value;
  std::string_view type = "c";
};

/// The numbered rows that hold one long value.
struct LongValueRows {
  std::string table;
  std::string where;
  /// What the first row gets besides the long value.
  std::vector<ColumnValue> columns;
};

enum class OldRow { Delete, Update };

/// Writes the first row and removes the further ones, ready for the long value.
void WriteFirstRow(ProviderState& state, const LongValueRows& rows, OldRow old_row);
/// The same, and stores the bytes of `file` in `blob_column`: all of it, or nothing.
void StoreFile(ProviderState& state, const LongValueRows& rows, OldRow old_row, std::string_view blob_column,
               const std::filesystem::path& file);

/// The long value of `column` in the rows that match `where` as the table holds it: the bytes of a blob, or else the
/// text. Empty when no row matches.
std::string StoredValue(ProviderState& state, std::string_view column, std::string_view table, std::string_view where,
                        bool is_blob);

enum class CallersTransaction { Leave, End };

/// Runs `work` whole or not at all. A failure is logged under `operation` and thrown on. With `End`, a transaction
/// that the caller has open is committed or rolled back with it.
void SaveWhole(ProviderState& state, std::string_view operation, CallersTransaction callers,
               const std::function<void()>& work);

}  // namespace rvx
