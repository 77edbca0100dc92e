#include "fixtures.h"
#include "foundation/xml_nodes.h"

namespace rvx::test {
namespace {

class Session : public SessionTest {
 protected:
  void LoadSettings(std::string_view xml) {
    WriteFile("qrprops.xml", xml);
    gf.StartPath = folder.path().string() + "/";
    gf.QrProps = XmlDocument::Load("qrprops.xml");
    gf.LocalProps = gf.QrProps.Root();
  }
};

TEST_F(Session, SettingsAreReadByExactNameAndWrittenInLowerCase) {
  LoadSettings("<props><Trace>true</Trace><ftp>host</ftp></props>");
  EXPECT_EQ(gf.GetRegistry("Trace"), "true");
  EXPECT_EQ(gf.GetRegistry("trace"), "");

  gf.SetRegistry("FTP", "a&b");
  gf.SetRegistry("MaxPps", "5");
  EXPECT_EQ(gf.GetRegistry("MaxPps"), "");
  EXPECT_EQ(XmlDocument::Load("qrprops.xml").Root().Xml(),
            "<props><Trace>true</Trace><ftp>a&amp;b</ftp><maxpps>5</maxpps></props>");

  gf.GlobalProps = XmlDocument::Parse("<app><siteno>7</siteno></app>").Root();
  EXPECT_EQ(gf.GetGlobalProperty("siteno"), "7");
  EXPECT_EQ(gf.GetGlobalProperty("ftp"), "");
}

TEST_F(Session, AFailedSaveLeavesTheSettingsFileAsItWas) {
  LoadSettings("<props><ftp>old</ftp></props>");
  SetFileStepHook([](FileStep step, const fs::path&) {
    if (step == FileStep::Write) throw EOSError("Cannot write", ENOSPC);
  });
  EXPECT_THROW(gf.SetRegistry("ftp", "new"), EOSError);
  SetFileStepHook({});
  EXPECT_EQ(ReadFile("qrprops.xml"), "<props><ftp>old</ftp></props>");
  EXPECT_EQ(gf.GetRegistry("ftp"), "new");
}

TEST_F(Session, DerivesRecordIdLimitsOfFifteenDigits) {
  for (const auto& [max_site, width, max_last] : {std::tuple(999, 3, 99999999.), {99, 2, 999999999.}}) {
    gf.MaxSiteNo = max_site;
    gf.SetConnectVariables();
    EXPECT_EQ(std::tie(gf.LenMaxSiteNo, gf.MaxLastNo, gf.MaxRecid), std::tuple(width, max_last, 15));
  }
}

TEST_F(Session, TimeKeysCountWithinASecond) {
  gf.SesCount = 12;
  gf.SiteNo = 7;
  const TDateTime second = EncodeDateTime({2024, 3, 5}, {9, 7, 2});
  EXPECT_EQ(gf.NowString(second), "20240305090702000100127");
  gf.SetConnectVariables();
  EXPECT_EQ(gf.NowString(second), "2024030509070200020012007");
  gf.nownum = 9999;
  EXPECT_EQ(gf.NowString(second), "20240305090702100000012007");
  EXPECT_EQ(gf.NowString(second + EncodeTime(0, 0, 1)), "2024030509070300010012007");
}

TEST_F(Session, SerialNumbersArePaddedAndNeverCut) {
  gf.SesCount = 7;
  gf.GlobalSerialNo = 40;
  EXPECT_EQ(gf.GetNumber(), "00700041");
  EXPECT_EQ(gf.GenerateNumber(), 700042);
  gf.SesCount = 1234;
  gf.GlobalSerialNo = 123455;
  EXPECT_EQ(gf.Gen_id("any", 5), 1234123456);
}

TEST_F(Session, ClearingAutoNumbersCanKeepTheModifiedOnes) {
  gf.AutoGenData = {{.Transid = "a", .RType = "mod"}, {.Transid = "b"}, {.Transid = "c", .RType = "mod"}};
  gf.ClearAutoGenData(false);
  ASSERT_EQ(gf.AutoGenData.size(), 2);
  EXPECT_EQ(gf.AutoGenData[0].Transid + gf.AutoGenData[1].Transid, "ac");
  gf.ClearAutoGenData(true);
  EXPECT_TRUE(gf.AutoGenData.empty());
}

TEST_F(Session, EveryNameIsAVariableUntilThereIsAList) {
  EXPECT_TRUE(gf.IsAppVar("any"));
  gf.AppVars = StringList{"Rate="};
  EXPECT_TRUE(gf.IsAppVar("RATE"));
  EXPECT_FALSE(gf.IsAppVar("any"));
}

TEST(XmlNodes, OnlyFindNodeIgnoresCase) {
  const XmlNode root = XmlDocument::Parse(R"(<t><row>a</row><row id="">b</row><row id="2">c</row></t>)").Root();
  EXPECT_EQ(FindNode(root, "ROW").Text(), "a");
  EXPECT_FALSE(FindNode(root, "col"));
  EXPECT_EQ(SeekNode(root, "row", "id", "").Text(), "b");
  EXPECT_EQ(SeekNode(root, "row", "c").Attribute("id"), "2");
  EXPECT_FALSE(SeekNode(root, "ROW", "id", "2"));
  EXPECT_FALSE(SeekNode(root, "ROW", "c"));

  writenode(root, "row", "x");
  writenode(root, "ROW", "y");
  EXPECT_EQ(root.Xml(), R"(<t><row>x</row><row id="">b</row><row id="2">c</row><ROW>y</ROW></t>)");
}

}  // namespace
}  // namespace rvx::test
