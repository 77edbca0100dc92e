#include <fmt/core.h>

#include <cerrno>

#include "foundation/file_helpers.h"
#include "foundation/session.h"
#include "platform/error.h"
#include "platform/leftovers.h"
#include "platform/version_record.h"

namespace rvx {

void TGeneralFunctions::DeleteReadOnlyFile(const fs::path& file) {
  if (!FileIsReadOnly(file)) return;
  try {
    DoDebug.Msg("Removing ReadOnly mode from the file");
    RemoveReadOnly(file);
    DoDebug.Msg("Deleting the file again");
    if (!FileExists(file)) throw Exception(SysErrorMessage(ENOENT));
    DeleteFile(file);
    DoDebug.Msg("File has been deleted successfully.");
  } catch (const Exception& error) {
    DoDebug.Msg("Error while deleting file " + file.string());
    DoDebug.Msg(fmt::format("Error : {}", error.what()));
    DoDebug.Log(fmt::format("uGeneralFunction\\DeleteReadOnlyFile - Error : {}", error.what()));
  }
}

void TGeneralFunctions::DeleteStructureResource() const {
  const fs::path folder = LocalPath(StartPath + "Structures/" + AppName);
  for (const char* mask : {"*.res", "*.cls"}) DeleteFilesFromFolder(folder / mask);
  RemoveLeftovers(folder, {{std::string(kUnfinishedFiles)}, IsUnfinishedFile});
}

std::string TGeneralFunctions::GetVersion(const fs::path& program) {
  std::string text;
  try {
    const std::time_t written = std::chrono::system_clock::to_time_t(DescribeFile(program.filename()).modified);
    text = "[Compiled on " + DateTimeToStr(LocalDateTime(written));
    const VersionRecord record(program);
    exeverno = record.FileVersion();
    text += fmt::format("] [File Version : {}]", exeverno);
    for (const TTransRec& translation : record.Translations()) {
      AppVarComments = record.Value(translation, "Comments");
      text += fmt::format("] [Product Version : {}][{}]", record.Value(translation, "ProductVersion"), AppVarComments);
    }
  } catch (const Exception&) {
    // The facts gathered so far are the answer.
  }
  return text;
}

}  // namespace rvx
