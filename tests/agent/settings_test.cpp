#include <gmock/gmock.h>

#include "foundation/session.h"
#include "support/agent_site.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class SettingsTest : public testing::Test {
 protected:
  const Settings& Load(SettingValues values) {
    values.emplace("ftp", "host,user,secret");
    WriteSettings(here.path(), values);
    agent.emplace(view).LoadSettings();
    return agent->settings();
  }

  WorkingFolder here;
  RecordingView view;
  std::optional<TfmRVXMain> agent;
};

TEST_F(SettingsTest, MissingValuesTakeTheirDefaultsAndTheTreeIsMade) {
  const Settings& settings = Load({{"maxpps", "abc"}, {"sharedlocation", "  "}, {"maxruntime", "0"}});
  EXPECT_EQ(settings.MaxPPS, 100);
  EXPECT_EQ(settings.slash, "\\");
  EXPECT_EQ(settings.HttpURL, "");
  EXPECT_EQ(settings.timeinterval, 10000);
  EXPECT_EQ(agent->RVXTimeOut, 30000);
  EXPECT_TRUE(settings.bPassive && settings.Sends() && settings.Receives());
  EXPECT_FALSE(settings.watchdog || settings.qrmulsite || settings.IsHttp);
  for (const char* folder :
       {"trace/rvx", "temp", "sendpkts/images", "sendpkts/attachments", "sendpkts/fileattachments", "recvpkts/xml",
        "recvpkts/log/trace", "recvpkts/images/imgs", "recvpkts/images/log", "recvpkts/attachments/attach",
        "recvpkts/attachments/log", "recvpkts/fileattachments/attach", "recvpkts/fileattachments/log",
        "recvpatches/log", "structs/xml", "structs/log", "lost", "empty", "fail"}) {
    EXPECT_TRUE(DirectoryExists(here / folder)) << folder;
  }
}

TEST_F(SettingsTest, ValuesAreReadByTheirRules) {
  const Settings& settings = Load({{"sharedlocation", "shared\\site"},
                                   {"httpurl", "http://service"},
                                   {"xtype", "Send"},
                                   {"mode", "Active"},
                                   {"trayapp", "TRUE"},
                                   {"pingfile", "yes"},
                                   {"sitenos", "3..7"},
                                   {"maxruntime", "not read in multi-site mode"},
                                   {"ftp", "host,user,secret,2121"}});
  EXPECT_EQ(agent->gf().StartPath, (fs::current_path() / "shared/site/").string());
  EXPECT_TRUE(DirectoryExists(here / "shared/site/sendpkts"));
  EXPECT_EQ(settings.HttpURL, "http://service/");
  EXPECT_TRUE(settings.Sends() && settings.TrayApp && settings.qrmulsite);
  EXPECT_FALSE(settings.Receives() || settings.PingFile || settings.watchdog);
  const FtpServerDetails ftp = GetFTPDetails(agent->gf(), settings);
  EXPECT_EQ(std::tie(ftp.host, ftp.user, ftp.password, ftp.port, ftp.passive),
            std::tuple("host", "user", "secret", 2121, false));

  agent->SetSiteCaption();
  EXPECT_EQ(view.caption, "RVX [Site No. 3 to 7]");
  Load({{"sitenos", "5..5"}});
  agent->SetSiteCaption();
  EXPECT_EQ(view.caption, "RVX Site No. 5");
}

TEST_F(SettingsTest, ABadValueEndsTheStartAndNamesItsSetting) {
  const std::pair<std::string, std::string> cases[] = {{"sitenos", "3"},
                                                       {"sitenos", "a..7"},
                                                       {"maxruntime", "soon"},
                                                       {"maxpps", "3000000000"},
                                                       {"rvxtimeout", "1.5"},
                                                       {"exchangeinterval", "10s"},
                                                       {"ftp", ""},
                                                       {"ftp", "host,user,sec,secret"}};
  for (const auto& bad : cases) {
    const std::string error = ErrorOf([&] { Load({bad}); });
    EXPECT_THAT(error, HasSubstr('"' + bad.first + '"'));
    EXPECT_THAT(error, Not(HasSubstr("secret")));
  }
}

TEST_F(SettingsTest, TheFileMustExistButMayBeEmpty) {
  const auto start = [&] { return ErrorOf([&] { agent.emplace(view).LoadSettings(); }); };
  EXPECT_EQ(start(), "Qrprops.xml not found. This should be in the TQX folder");
  WriteFile("qrprops.xml", "");
  EXPECT_THAT(start(), HasSubstr("FTP server details are not found in Qrprops"));
  WriteFile("qrprops.xml", "<root><ftp></root>");
  EXPECT_THAT(start(), HasSubstr("qrprops.xml"));
  WriteFile("qrprops.xml", "<root getfrom='cache' setto='db'><ishttp>true</ishttp></root>");
  EXPECT_EQ(start(), "(no error)");
  EXPECT_EQ(agent->gf().structGetFrom + agent->gf().structSetTo, "cachedb");
}

TEST_F(SettingsTest, StartingWithTheTraceOnKeepsTheLog) {
  WriteFile("tracemsg.txt", "an earlier failure");
  Load({{"trace", "true"}});
  EXPECT_EQ(ReadFile("tracemsg.txt"), "an earlier failure");
  EXPECT_THAT(ReadFile("trace/rvx/rvxlog.txt"), HasSubstr(" : Getting FTP details"));
}

}  // namespace
}  // namespace rvx::test
