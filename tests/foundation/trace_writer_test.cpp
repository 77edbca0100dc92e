#include "fixtures.h"

namespace rvx::test {
namespace {

class TraceWriter : public SessionTest {
 protected:
  TDoDebug& writer = gf.DoDebug;
};

TEST_F(TraceWriter, SwitchingOnStartsTheFileAnew) {
  writer.Log("earlier");
  writer.exedetails = "RVX 1";
  writer.SetActive(true);
  for (const char* line : {">>call", " >>plain", "select from ConnectInfo"}) writer.Msg(line);
  writer.Log(">>ConnectInfo");
  writer.bWriteFlag = false;
  writer.Msg("silenced");
  EXPECT_EQ(ReadFile("tracemsg.txt"), "RVX 1\r\n\r\n>>call\r\n >>plain\r\n\r\n>>ConnectInfo\r\n");
}

TEST_F(TraceWriter, WhileOffLinesAreDroppedOrKeptInMemory) {
  writer.Msg("dropped");
  writer.debugcomp = "grid";
  writer.Msg("kept");
  EXPECT_EQ(writer.tracefile, StringList{"kept"});
  EXPECT_FALSE(FileExists("tracemsg.txt"));
}

TEST_F(TraceWriter, AServiceLogsOnlyRapidPostsAndKeepsItsTrace) {
  writer.isservice = true;
  writer.Log("dropped");
  writer.IsRapidPost = true;
  gf.Qrn_logstr = "user";
  gf.LogFailure("uParse", "Eval", "failed");
  writer.SetActive(true);
  EXPECT_EQ(ReadFile("tracemsg.txt"), "user\\uParse\\Eval - failed\r\n");
}

TEST_F(TraceWriter, UnwritableFilesAreReportedWithoutFailing) {
  StartTrace();
  writer.filename = "missing/trace.txt";
  writer.Msg("line");
  EXPECT_EQ(Log(), (StringList{"Trace message line", "WriteMsg failed with error 2"}));

  writer.Qrn_logfname = "missing/log.txt";
  testing::internal::CaptureStderr();
  writer.Log("line");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Log message line\nLog failed with error 2\n");
}

}  // namespace
}  // namespace rvx::test
