#pragma once

// File and folder helpers. Pass a path from a setting or a script through LocalPath first. In a pattern, the last
// element is a mask (see MatchesMask).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/strings.h"

namespace rvx {

/// The last element of `path`, at either kind of separator. `folder` receives what stands before it, if anything does.
std::string ReadFileName(std::string_view path, std::string& folder);

/// Deletes the files of one folder that match the last step of `pattern`. Leaves folders alone, and never throws. A
/// step back is taken beside a link (see WithoutStepsBack). The folder is opened once, so the files go from the folder
/// that it was then; `link` tells whether the folder may itself be a link, as a site's own folders may be.
void DeleteFilesFromFolder(const fs::path& pattern, OpenFolder::Link link = OpenFolder::Link::Follow);
/// A "thumbs.db" does not count, and is deleted. A missing folder is empty.
bool IsDirectoryEmpty(const fs::path& folder);
/// Removes an empty folder and each parent that this leaves empty. Never throws.
void DeleteDirectories(const fs::path& folder);

/// True when the owner may not write it, and for a missing file.
bool FileIsReadOnly(const fs::path& file);
/// True when the file is writable afterwards.
bool RemoveReadOnly(const fs::path& file);
/// True for a file that exists and that we cannot have to ourselves for reading and writing. Never waits. To read a
/// file that others may be writing, use ExclusiveFile, which leaves no gap between the test and the reading.
bool IsFileInUse(const fs::path& file);

/// The size of a file, or of all files that match a pattern. A name without an extension is taken for a folder, and
/// gives the size of the files directly in it.
std::uint64_t FileSize(const fs::path& name);
/// The matching names, oldest first and by name among equals. Folders are included, and so are "." and "..".
StringList GetSortedFileList(const fs::path& pattern);

/// True for a name that begins with "c__".
bool CheckIfCompressedFile(const fs::path& file);
/// Decompresses beside `file`, under its name less the first three characters, and answers that path. A missing file
/// is answered itself. Throws, leaving the target as it was, when the result would not be whole.
fs::path DeCompressFile(const fs::path& file);

/// Opens the file with its program, and handles events until that ends. False only for a missing file.
bool ShellExecute_WithInfo(const fs::path& file);

}  // namespace rvx
