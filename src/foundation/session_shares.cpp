#include <fmt/core.h>

#include "foundation/session.h"
#include "platform/error.h"
#include "platform/network_drives.h"

namespace rvx {
namespace {

constexpr std::string_view kUnit = "uGeneralFunctions";

NetworkDrives& DrivesOf(const SessionShare& share) { return share.drives ? *share.drives : SystemDrives(); }

std::string Stamped(std::string_view text) { return std::string(text) + TimeToStr(Now()); }

}  // namespace

bool TGeneralFunctions::IsAccessiblePath(std::string_view path) {
  if (sMapUserName.empty() || sMapPassword.empty()) return true;
  if (Qrn_MapDriveLetter.empty()) Qrn_MapDriveLetter = GetDriveLetter();
  if (path.ends_with('\\') || path.ends_with('/')) path.remove_suffix(1);
  DisconnectMap(path, true);
  DoDebug.Msg("IsAccessiblePath - Connecting to Network Drive Starts.");
  DoDebug.Msg("Connecting " + Qrn_MapDriveLetter);
  IsConnectMap = true;
  const bool connected = ConnectMap(path, Qrn_MapDriveLetter);
  DoDebug.Msg("IsAccessiblePath - Connecting to Network Drive Ends.");
  return connected;
}

bool TGeneralFunctions::ConnectMap(std::string_view remote_path, const std::string& drive) {
  DoDebug.Msg(Stamped("ConnectMap Satrts "));
  const DriveStatus status = DrivesOf(*this).Connect(remote_path, drive, {sMapUserName, sMapPassword});
  IsConnectMap = false;
  if (status.ok()) {
    DoDebug.Msg("Mapping Network Drive Success");
  } else {
    const std::string failure = fmt::format("{} - {}", status.code, SysErrorMessage(status.code));
    DoDebug.Msg("Mapping Network Drive " + failure);
    DoDebug.Log(fmt::format("Connecting Network Drive ER{}\\{}\\ConnectMap - {}", Qrn_logstr, kUnit, failure));
    if (!status.logon_refused) {
      DoDebug.Msg("ConnectMap - " + failure);
      LogFailure(kUnit, "ConnectMap", failure);
      throw Exception(fmt::format("ErrorCode.{} NetWorkMapping connection problem.", status.code));
    }
  }
  DoDebug.Msg(Stamped("ConnectMap ends "));
  return status.ok();
}

std::string TGeneralFunctions::GetDriveLetter() {
  DoDebug.Msg(Stamped("GetDriveLetter Starts."));
  std::string drive;
  try {
    const std::string in_use = UpperCase(DrivesOf(*this).LettersInUse());
    for (char letter = 'Z'; letter >= 'B' && drive.empty(); --letter) {
      if (in_use.find(letter) == std::string::npos) drive = {letter, ':'};
    }
  } catch (const Exception& error) {
    DoDebug.Msg(fmt::format("GetDriveLetter Error - {}", error.what()));
    LogFailure(kUnit, "GetDriveLetter Error", error.what());
  }
  DoDebug.Msg(Stamped("GetDriveLetter ends."));
  return drive;
}

bool TGeneralFunctions::DisconnectMap(std::string_view /*path*/, bool IsInitCall) {
  if (Qrn_MapDriveLetter.empty()) return false;
  DoDebug.Msg(Stamped("DisconnectMap starts"));
  DoDebug.Msg("Disconnecting " + Qrn_MapDriveLetter);
  const DriveStatus status = DrivesOf(*this).Disconnect(Qrn_MapDriveLetter);
  if (!status.ok()) {
    DoDebug.Msg("Disconnecting Network Drive " + SysErrorMessage(status.code));
    LogFailure(kUnit, "DisconnectMap", SysErrorMessage(status.code));
  }
  if (!IsInitCall) Qrn_MapDriveLetter.clear();
  DoDebug.Msg(Stamped("DisconnectMap ends"));
  return status.ok();
}

}  // namespace rvx
