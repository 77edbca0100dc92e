#include "fixtures.h"
#include "platform/network_drives.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

class Shares : public SessionTest, public NetworkDrives {
 protected:
  Shares() {
    StartTrace();
    gf.drives = this;
    gf.sMapUserName = "secret-user";
    gf.sMapPassword = "secret-password";
  }
  ~Shares() override {
    EXPECT_FALSE(gf.IsConnectMap);
    EXPECT_THAT(Join(Trace(), "") + Join(Log(), ""), testing::Not(testing::HasSubstr("secret")));
  }

  std::string LettersInUse() override { return letters; }
  DriveStatus Connect(std::string_view share, std::string_view drive, const ShareLogin& login) override {
    calls.push_back(Join({std::string(drive), std::string(share), std::string(login.password)}, " "));
    return connect_status;
  }
  DriveStatus Disconnect(std::string_view drive) override {
    calls.push_back("drop " + std::string(drive));
    return disconnect_status;
  }

  std::string letters = "cz";
  DriveStatus connect_status, disconnect_status;
  StringList calls;
};

TEST_F(Shares, AreMappedToTheLastFreeLetterUntilDisconnected) {
  EXPECT_TRUE(gf.IsAccessiblePath(R"(\\host\docs\)"));
  EXPECT_THAT(Trace(),
              ElementsAre(StartsWith("GetDriveLetter Starts."), StartsWith("GetDriveLetter ends."),
                          StartsWith("DisconnectMap starts"), "Disconnecting Y:", StartsWith("DisconnectMap ends"),
                          "IsAccessiblePath - Connecting to Network Drive Starts.",
                          "Connecting Y:", StartsWith("ConnectMap Satrts "), "Mapping Network Drive Success",
                          StartsWith("ConnectMap ends "), "IsAccessiblePath - Connecting to Network Drive Ends."));
  disconnect_status = {EINVAL};
  EXPECT_FALSE(gf.DisconnectMap("", false));
  EXPECT_FALSE(gf.DisconnectMap("", false));
  EXPECT_THAT(calls, ElementsAre("drop Y:", R"(Y: \\host\docs secret-password)", "drop Y:"));
  EXPECT_THAT(Log(), ElementsAre(R"(\uGeneralFunctions\DisconnectMap - Invalid argument)"));
}

TEST_F(Shares, NeedNoMappingWithoutCredentials) {
  gf.sMapPassword.clear();
  EXPECT_TRUE(gf.IsAccessiblePath(R"(\\host\docs)"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(Shares, ARefusedLogonAnswersFalseAndOtherFailuresThrow) {
  connect_status = {EACCES, true};
  EXPECT_FALSE(gf.IsAccessiblePath(R"(\\host\docs)"));
  connect_status = {ENOENT};
  EXPECT_EQ(ErrorOf([&] { gf.IsAccessiblePath(R"(\\host\docs)"); }), "ErrorCode.2 NetWorkMapping connection problem.");
  EXPECT_THAT(Log(), ElementsAre(R"(Connecting Network Drive ER\uGeneralFunctions\ConnectMap - 13 - Permission denied)",
                                 StartsWith("Connecting Network Drive ER"),
                                 R"(\uGeneralFunctions\ConnectMap - 2 - No such file or directory)"));
}

TEST_F(Shares, NeverTakeTheLetterA) {
  letters = "bcdefghijklmnopqrstuvwxyz";
  gf.IsAccessiblePath(R"(\\host\docs)");
  EXPECT_EQ(gf.Qrn_MapDriveLetter, "");
}

TEST(CifsDrives, KeepTheirInputOutOfOptionsAndPaths) {
  EXPECT_THAT(CifsDrives::MountOptions("10.0.0.1", {R"(corp\ann)", "x,uid=0"}),
              testing::EndsWith(",domain=corp,username=ann,password=x,,uid=0"));
  const TempFolder root;
  CifsDrives drives(root.path());
  ForceDirectories(root / "z");
  EXPECT_EQ(drives.LettersInUse(), "");
  EXPECT_EQ(drives.Connect("docs", "Z:", {}).code, EINVAL);
  EXPECT_EQ(drives.Connect(R"(\\127.0.0.1\docs)", "..", {}).code, EINVAL);
  EXPECT_FALSE(drives.Disconnect("Z:").ok());
}

}  // namespace
}  // namespace rvx::test
