#include "agent/settings.h"

#include <fmt/core.h>

#include "foundation/session.h"
#include "foundation/text.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

int WholeNumber(std::string_view setting, std::string_view text) {
  if (const auto number = TryStrToInt(text)) return *number;
  throw Exception(
      fmt::format("Invalid setting \"{}\" in qrprops.xml: '{}' is not a valid integer value", setting, text));
}

bool Flag(const TGeneralFunctions& gf, std::string_view setting) { return SameText(gf.GetRegistry(setting), "true"); }

std::string TextOr(const TGeneralFunctions& gf, std::string_view setting, const std::string& fallback) {
  std::string text = gf.GetRegistry(setting);
  return text.empty() ? fallback : text;
}

int NumberOr(const TGeneralFunctions& gf, std::string_view setting, int fallback) {
  return WholeNumber(setting, TextOr(gf, setting, std::to_string(fallback)));
}

/// A text that is no number counts as no setting, but a number that is too large is refused.
int ReadMaxPPS(const TGeneralFunctions& gf) {
  const std::string text = gf.GetRegistry("maxpps");
  return TryStrToInt64(text) || IsDigits(text) ? WholeNumber("maxpps", text) : Settings().MaxPPS;
}

XmlDocument LoadDocument(const fs::path& file) {
  return IsBlank(WithoutByteOrderMark(ReadFile(file))) ? XmlDocument::WithRoot("root") : XmlDocument::Load(file);
}

}  // namespace

bool LoadQrProps(TGeneralFunctions& gf) {
  const fs::path file = fs::path(gf.StartPath) / "qrprops.xml";
  if (!FileExists(file)) return false;
  gf.QrProps = LoadDocument(file);
  gf.LocalProps = gf.QrProps.Root();
  if (gf.LocalProps.HasAttribute("getfrom")) gf.structGetFrom = gf.LocalProps.Attribute("getfrom");
  if (gf.LocalProps.HasAttribute("setto")) gf.structSetTo = gf.LocalProps.Attribute("setto");
  return true;
}

void ReadProgramSettings(const TGeneralFunctions& gf, Settings& settings) {
  settings.sharedlocation = gf.GetRegistry("sharedlocation");
  settings.TrayApp = Flag(gf, "trayapp");
  settings.trace = Flag(gf, "trace");
  settings.RestartTimeInertval = gf.GetRegistry("maxruntime");

  const std::string sites = gf.GetRegistry("sitenos");
  settings.qrmulsite = !sites.empty();
  if (settings.qrmulsite) {
    settings.Ssiteno = WholeNumber("sitenos", GetNthString(sites, 1, ".."));
    settings.Esiteno = WholeNumber("sitenos", GetNthString(sites, 2, ".."));
  }

  const std::string& runtime = settings.RestartTimeInertval;
  settings.watchdog = !settings.qrmulsite && !runtime.empty() && runtime != "0";
  if (settings.watchdog) settings.max_runtime = WholeNumber("maxruntime", runtime);
}

void ReadExchangeSettings(const TGeneralFunctions& gf, Settings& settings) {
  const Settings defaults;
  settings.ProjectName = gf.GetRegistry("clientlogin");
  settings.ServerLogin = gf.GetRegistry("serverlogin");
  settings.PingFile = Flag(gf, "pingfile");
  settings.IsDirectDBPost = Flag(gf, "directinsert");
  settings.SendFailedPkts = Flag(gf, "sendfailedpkts");
  settings.IsHttp = Flag(gf, "ishttp");
  settings.HttpURL = gf.GetRegistry("httpurl");
  if (!settings.HttpURL.empty() && !settings.HttpURL.ends_with('/')) settings.HttpURL += '/';
  settings.xtype = LowerCase(TextOr(gf, "xtype", defaults.xtype));
  settings.slash = TextOr(gf, "slash", defaults.slash);
  settings.MaxPPS = ReadMaxPPS(gf);
  settings.bPassive = SameText(TextOr(gf, "mode", "passive"), "passive");
  settings.RVXTimeOut = NumberOr(gf, "rvxtimeout", defaults.RVXTimeOut);
}

int GetExchangeInterval(const TGeneralFunctions& gf) {
  return NumberOr(gf, "exchangeinterval", Settings().timeinterval);
}

FtpServerDetails GetFTPDetails(const TGeneralFunctions& gf, const Settings& settings) {
  const std::string retstr = gf.GetRegistry("ftp");
  if (retstr.empty()) throw Exception("FTP server details are not found in Qrprops (setting \"ftp\")");
  FtpServerDetails details{.host = GetNthString(retstr, 1),
                           .user = GetNthString(retstr, 2),
                           .password = GetNthString(retstr, 3),
                           .passive = settings.bPassive,
                           .stall_timeout = std::chrono::milliseconds(settings.RVXTimeOut)};
  if (const std::string port = GetNthString(retstr, 4); !port.empty()) {
    // The text is not shown: it may be the rest of a password that holds a comma.
    const auto number = TryStrToInt(port);
    if (!number) throw Exception("Invalid setting \"ftp\" in qrprops.xml: the port is not a valid integer value");
    details.port = *number;
  }
  return details;
}

}  // namespace rvx
