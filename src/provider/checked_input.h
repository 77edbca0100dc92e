#pragma once

// Checks for what callers hand in before it becomes part of a path or of a statement. Each throws what it refuses.

#include <string>
#include <string_view>

namespace rvx {

/// `name`, provided that it stays inside the folder that it is joined to.
std::string CheckedFileName(std::string_view name);
/// `text`, provided that it is a number as SQL writes one.
std::string CheckedRecordId(std::string_view text);
/// The id as SQL writes it, whatever the regional settings are.
std::string RecordIdText(double id);

/// The two operations word their refusal differently.
enum class PathLimitText { OneFile, FolderEntry };
/// Refuses a target of more than 255 characters.
void CheckPathLength(std::string_view path, PathLimitText wording);

}  // namespace rvx
