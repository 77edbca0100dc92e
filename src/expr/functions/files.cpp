// The file and folder functions. Most of their failures are reported and let the evaluation go on.

#include "platform/files.h"

#include <fmt/core.h>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "foundation/file_helpers.h"
#include "foundation/session.h"
#include "provider/checked_input.h"
#include "provider/provider.h"

namespace rvx::builtin {
namespace {

/// A step back is taken beside a link, as the platform's own paths have it, and not after what the link leads to.
fs::path PathArgument(const FunctionCall& call, std::size_t index) {
  return WithoutStepsBack(LocalPath(call.TextOrVariable(index)));
}

/// Without a final separator or ".", either of which would make the system follow a link. A "." of its own stays.
fs::path FolderArgument(const FunctionCall& call, std::size_t index) {
  fs::path folder = PathArgument(call, index);
  while (folder.has_relative_path()) {
    if (folder.filename() != "." && folder.has_filename()) return folder;
    if (!folder.has_parent_path()) return folder;
    folder = folder.parent_path();
  }
  return {};
}

/// The folder opened as itself, so that it cannot be swapped for a link later. None when it is a link.
std::unique_ptr<OpenFolder> OpenOwnFolder(const fs::path& folder) {
  try {
    return std::make_unique<OpenFolder>(folder);
  } catch (const EOSError& failure) {
    if (failure.code() == ELOOP) return nullptr;
    throw;
  }
}

/// What a link leads to is not the link's own: it is left alone, and the report says so.
Exception LinkLeftAlone(const fs::path& link, std::string_view done) {
  return Exception(fmt::format("{} is a link: {}", link.native(), done));
}

void CreateFolderOf(const fs::path& file) {
  if (file.has_parent_path()) ForceDirectories(file.parent_path());
}

void Report(const FunctionCall& call, const std::string& line) {
  call.eval.gf.DoDebug.Log(line);
  call.eval.Trace(line);
}

/// Runs `work`, reports its failure after `prefix`, and gives the empty result that all these functions have.
template <typename Work>
std::string Reporting(const FunctionCall& call, const std::string& prefix, Work work) {
  try {
    work();
  } catch (const Exception& failure) {
    Report(call, prefix + failure.what());
  }
  return "";
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const FolderEntry& entry : ListFolder(folder)) names.insert(entry.name);
  return names;
}

}  // namespace

std::string CreateFile(const FunctionCall& call) {
  return Reporting(call, "Error in CreateFile : ", [&] {
    fs::path file = PathArgument(call, 0);
    if (!file.has_parent_path()) file = LocalPath(call.eval.gf.StartPath) / file;
    CreateFolderOf(file);
    if (IsFileInUse(file)) throw Exception(file.string() + " File is being accessed by some other process.");
    const bool append = SameText(call.TextOrVariable(2), "true");
    File(file, append ? File::Mode::Append : File::Mode::Create).Write(call.TextOrVariable(1) + "\r\n");
  });
}

std::string RemoveFile(const FunctionCall& call) {
  const fs::path file = PathArgument(call, 0);
  try {
    if (FileExists(file)) DeleteFile(file);
  } catch (const EOSError& failure) {
    const std::string line = std::string("Error in RemoveFile : ") + failure.what();
    call.eval.gf.DoDebug.Log(line);
    if (failure.code() == EACCES || failure.code() == EPERM) {
      call.eval.gf.DeleteReadOnlyFile(file);
    } else {
      call.eval.Trace(line);
    }
  }
  return "";
}

std::string CloneFile(const FunctionCall& call) {
  return Reporting(call, "Error in CloneFile : ", [&] {
    const fs::path source = PathArgument(call, 0);
    const fs::path target = PathArgument(call, 1);
    if (!FileExists(source)) throw Exception("Source file :" + call.TextOrVariable(0) + " deos not exits");
    CreateFolderOf(target);
    CheckPathLength(target.native(), PathLimitText::OneFile);
    CopyFile(source, target, SameText(call.TextOrVariable(2), "true") ? IfExists::Fail : IfExists::Replace);
  });
}

std::string XCopy(const FunctionCall& call) {
  const fs::path source = PathArgument(call, 0);
  const fs::path target = PathArgument(call, 1);
  CreateFolderOf(target);
  return Reporting(call, "Error in XCopy : ", [&] {
    if (!FileExists(source)) throw Exception("Source file (" + call.TextOrVariable(0) + ") does not exists.");
    try {
      MoveFile(source, target, SameText(call.TextOrVariable(2), "false") ? IfExists::Fail : IfExists::Replace);
    } catch (const EOSError& failure) {
      if (failure.code() != EEXIST) throw;
    }
  });
}

std::string CloneDir(const FunctionCall& call) {
  const fs::path source = FolderArgument(call, 0);
  const fs::path target = FolderArgument(call, 1);
  if (!DirectoryExists(source)) throw Exception("Source directory does not found.");
  ForceDirectories(target);
  return Reporting(call, "Error in CloneDir : ", [&] {
    const std::set<std::string> before = NamesIn(target);
    try {
      call.eval.provider().CopyFiles(source.string(), target.string());
    } catch (const Exception&) {
      for (const std::string& name : NamesIn(source)) {
        if (!before.contains(name)) TryDeleteFile(target / name);
      }
      throw;
    }
  });
}

std::string XCopyDir(const FunctionCall& call) {
  const fs::path source = FolderArgument(call, 0);
  const fs::path target = PathArgument(call, 1);
  const auto attempt = [&](const std::string& name, auto work) {
    try {
      work();
    } catch (const Exception& failure) {
      call.eval.Trace((source / name).native(), " file is not Moved to ", (target / name).native());
      Report(call, std::string("XCopyDir Error : ") + failure.what());
    }
  };
  attempt("", [&] {
    if (!DirectoryExists(source)) throw Exception("SourceDir (" + call.TextOrVariable(0) + ") does not exist.");
    if (target.empty()) throw Exception("TargetDir () does not exist.");
    ForceDirectories(target);
    const std::unique_ptr<OpenFolder> folder = OpenOwnFolder(source);
    if (!folder) throw LinkLeftAlone(source, "what it leads to is not moved.");
    for (const FolderEntry& entry : folder->List()) {
      attempt(entry.name, [&] {
        CheckPathLength((target / entry.name).native(), PathLimitText::FolderEntry);
        folder->MoveOut(entry.name, target / entry.name);
      });
    }
  });
  return "";
}

std::string DeleteDir(const FunctionCall& call) {
  return Reporting(call, "DeleteDir Error : ", [&] {
    const fs::path folder = FolderArgument(call, 0);
    if (!DirectoryExists(folder)) return;
    if (!OpenOwnFolder(folder)) {
      std::error_code ignored;
      fs::remove(folder, ignored);
      throw LinkLeftAlone(folder, "it is removed, and what it leads to is left alone.");
    }
    // Neither removes what has been swapped in for the folder meanwhile: its files are deleted through the folder
    // itself, and a link is no folder to rmdir.
    DeleteFilesFromFolder(folder / "*.*", OpenFolder::Link::Refuse);
    rmdir(folder.c_str());
  });
}

}  // namespace rvx::builtin
