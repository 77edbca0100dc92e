#pragma once

// The settings of qrprops.xml. A value that cannot be used throws an Exception that names its setting.

#include <string>

#include "platform/net/ftp_client.h"

namespace rvx {

class TGeneralFunctions;

struct Settings {
  // How the program runs.
  std::string sharedlocation;
  bool TrayApp = false;
  bool trace = false;
  /// `maxruntime` as written.
  std::string RestartTimeInertval;
  /// Whether a watchdog is wanted, and after how many milliseconds it restarts the program.
  bool watchdog = false;
  int max_runtime = 0;
  /// Multi-site mode: this copy takes in only what the sites Ssiteno to Esiteno send.
  bool qrmulsite = false;
  int Ssiteno = 0;
  int Esiteno = 0;

  // What it exchanges, and with whom.
  /// The connection's name in qrapps.xml.
  std::string ProjectName;
  /// The project's name at the web service.
  std::string ServerLogin;
  bool PingFile = false;
  bool IsDirectDBPost = false;
  bool SendFailedPkts = false;
  bool IsHttp = false;
  std::string HttpURL;
  std::string xtype = "both";
  /// The path separator of the FTP server.
  std::string slash = "\\";
  /// The most files of one kind that a cycle moves.
  int MaxPPS = 100;
  bool bPassive = true;
  /// Milliseconds that the watchdog waits for an answer, and a transfer for progress.
  int RVXTimeOut = 30000;
  /// Milliseconds between cycles.
  int timeinterval = 10000;

  bool Sends() const { return xtype == "both" || xtype == "send"; }
  bool Receives() const { return xtype == "both" || xtype == "receive"; }
};

/// Reads qrprops.xml of the session's StartPath into the session. False when there is no such file.
bool LoadQrProps(TGeneralFunctions& gf);

/// The first group of Settings, which decides whether this copy may run at all.
void ReadProgramSettings(const TGeneralFunctions& gf, Settings& settings);
/// The second group, less `timeinterval`.
void ReadExchangeSettings(const TGeneralFunctions& gf, Settings& settings);
int GetExchangeInterval(const TGeneralFunctions& gf);
FtpServerDetails GetFTPDetails(const TGeneralFunctions& gf, const Settings& settings);

}  // namespace rvx
