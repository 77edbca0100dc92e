// TQrProvider: copying files, and exchanging them with the web service.

#include <fmt/core.h>

#include "platform/files.h"
#include "provider/checked_input.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"

namespace rvx {
namespace {

fs::path InFolder(const std::string& folder, const std::string& name) {
  return LocalPath(folder + CheckedFileName(name));
}

// These two throw when the file cannot be opened, and only log what fails after that.

std::string FIleToByteArray(const ProviderState& state, const fs::path& path) {
  File file(path, File::Mode::Read);
  std::string bytes;
  try {
    bytes.resize(file.Size());
    bytes.resize(file.Read(bytes));
  } catch (const EOSError& failure) {
    state.LogFailure("FIleToByteArray", failure.what());
  }
  return bytes;
}

void ByteArrayToFIle(const ProviderState& state, std::string_view bytes, const fs::path& path) {
  File file(path, File::Mode::Create);
  try {
    file.Write(bytes);
  } catch (const EOSError& failure) {
    state.LogFailure("ByteArrayToFIle", failure.what());
  }
}

void CopyEntry(TDoDebug& debug, const fs::path& source, const fs::path& target) {
  try {
    CopyFile(source, target);
  } catch (const EOSError& failure) {
    const std::string line = source.string() + " file is not copied to " + target.string();
    const std::string reason = SysErrorMessage(failure.code());
    debug.Msg(line);
    debug.Msg("Error : " + reason);
    debug.Log(line);
    debug.Log("CopyFiles Error : " + reason);
  }
}

}  // namespace

void TQrProvider::SaveImage(const std::string& sFolderName, const std::string& sFileName,
                            const std::string& tFolderName, const std::string& tFileName) {
  try {
    const fs::path target = InFolder(tFolderName, tFileName);
    CheckPathLength(target.native(), PathLimitText::OneFile);
    CopyFile(InFolder(sFolderName, sFileName), target);
  } catch (const Exception& failure) {
    state_->LogFailure("SaveImage", failure.what());
    throw Exception(fmt::format("Error in storing file sFileName. {}", failure.what()));
  }
}

void TQrProvider::SetAttachments(const std::string& sFolderName, const std::string& sFileName,
                                 const std::string& tFolderName, const std::string& tFileName) {
  CopyFile(InFolder(sFolderName, sFileName), InFolder(tFolderName, tFileName));
}

void TQrProvider::CopyFiles(const std::string& sFolder, const std::string& tFolder) {
  for (const FolderEntry& entry : ListFolder(LocalPath(sFolder))) {
    const fs::path target = LocalPath(tFolder) / entry.name;
    CheckPathLength(target.native(), PathLimitText::FolderEntry);
    CopyEntry(state_->gf.DoDebug, LocalPath(sFolder) / entry.name, target);
  }
}

std::string TQrProvider::UploadFile(const std::string& sname, const std::string& filename) {
  const fs::path file = LocalPath(filename);
  // Without a transport the content goes nowhere, but a file that is not there must still fail.
  const auto read_file = [&] { FIleToByteArray(*state_, file); };
  return state_->remote.Call(requests::kUploadFile, {sname, file.filename()}, {}, read_file).text;
}

void TQrProvider::DownLoadFile(const std::string& /*filename*/, const std::string& tempfile) {
  state_->gf.DoDebug.Msg(">>Calling DownloadFile webservice");
  ByteArrayToFIle(*state_, "", LocalPath(tempfile));
}

std::string TQrProvider::DownLoad(const std::string& /*filename*/, const std::string& tempfile) {
  constexpr std::size_t kHeaderSize = 6;
  const fs::path target = Contains(tempfile, ".")
                              ? state_->cache.PathOf(tempfile)
                              : state_->Folder("temp") / CheckedFileName(LocalPath(tempfile).filename().native());
  ForceDirectories(target.parent_path());
  state_->gf.DoDebug.Msg(">>Calling DownLoad webservice");
  // The reply never changes, so it is the only piece there is.
  const std::string_view reply = state_->remote.s;
  WriteFileAtomically(target, reply.substr(std::min(kHeaderSize, reply.size())));
  return target;
}

}  // namespace rvx
