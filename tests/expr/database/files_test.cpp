#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>

#include "script_fixture.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using FileFunctions = ScriptFixture;

INSTANTIATE_TEST_SUITE_P(On, FileFunctions, testing::Values(Engine::Sqlite), testing::PrintToStringParamName());

TEST_P(FileFunctions, WriteCopyMoveAndRemove) {
  Script(R"(name := {a.txt}
            createfile({:name}, {old}, {true})
            createfile({:name}, {one}, {false})
            createfile({:name}, {:name}, {TRUE})
            clonefile({a.txt}, {deep\er\b.txt}, {true})
            xcopyfile({deep\er\b.txt}, {moved\c.txt}, {})
            removefile({a.txt})
            removefile({a.txt}))");
  EXPECT_EQ(ReadFile("moved/c.txt"), "one\r\na.txt\r\n");
  EXPECT_FALSE(FileExists("a.txt") || FileExists("deep/er/b.txt"));
  EXPECT_THAT(client.Log(), Not(HasSubstr("Error")));
}

TEST_P(FileFunctions, ReportFailuresAndGoOn) {
  WriteFile("a", "a");
  WriteFile("b", "b");
  const std::pair<std::string, const char*> cases[] = {
      {"clonefile({no\\x}, {b}, {})", "Error in CloneFile : Source file :no\\x deos not exits\r\n"},
      {"clonefile({a}, {b}, {true})", "Error in CloneFile : Cannot create file \"b\": File exists\r\n"},
      {"clonefile({a}, {" + std::string(256, 'x') + "}, {})", "It should have lesss than 255 characters.\r\n"},
      {"xcopyfile({no}, {b}, {})", "Error in XCopy : Source file (no) does not exists.\r\n"},
      {"xcopyfile({a}, {b}, {False})", ""},
      {"xcopydir({no}, {b})", "XCopyDir Error : SourceDir (no) does not exist.\r\n"},
      {"createfile({a\\x}, {text}, {})", "Not a directory\r\n"},
  };
  for (const auto& [call, report] : cases) {
    DeleteFile(TDoDebug::kDefaultFile);
    EXPECT_EQ(ValueOf(call), "");
    EXPECT_THAT(client.Log(), testing::EndsWith(report)) << call;
    EXPECT_EQ(client.Log().empty(), *report == '\0') << call;
  }
  EXPECT_EQ(ReadFile("a") + ReadFile("b"), "ab");
  EXPECT_EQ(ValueOf("clonedir({no}, {b})"), "failed: Source directory does not found.");
}

TEST_P(FileFunctions, AFailedFolderCopyRemovesOnlyWhatItAdded) {
  ForceDirectories("from");
  for (const char name : {'a', 'b', 'c', 'd', 'e'}) WriteFile(std::string("from/") + name, "new");
  Script("clonedir({from\\}, {whole})");
  EXPECT_EQ(ListFolder("whole").size(), 5U);

  WriteFile("from/" + std::string(254, 'x'), "");
  ForceDirectories("to");
  WriteFile("to/mine", "kept");
  Script("clonedir({from}, {to})");
  EXPECT_THAT(client.Log(), HasSubstr("Error in CloneDir : The file name"));
  EXPECT_EQ(ListFolder("to").size(), 1U);
  EXPECT_EQ(ReadFile("to/mine"), "kept");
}

TEST_P(FileFunctions, FoldersAreMovedAndDeletedWithoutFollowingLinks) {
  ForceDirectories("outside");
  ForceDirectories("work/sub");
  WriteFile("outside/precious", "");
  WriteFile("work/file", "");
  fs::create_directory_symlink("../outside", "work/link");
  fs::create_directory_symlink("outside", "shortcut");

  Script("xcopydir({work}, {moved})");
  EXPECT_TRUE(fs::is_empty("work") && fs::is_symlink("moved/link") && DirectoryExists("moved/sub"));
  Script("xcopydir({shortcut}, {taken})\nxcopydir({shortcut\\}, {taken})");
  EXPECT_TRUE(FileExists("outside/precious"));
  Script("deletedir({moved\\sub})\ndeletedir({moved\\})\ndeletedir({shortcut\\})");
  EXPECT_FALSE(fs::exists("moved"));
  EXPECT_TRUE(FileExists("outside/precious"));
}

TEST_P(FileFunctions, ALinkSpelledWithAFinalDotIsStillALink) {
  ForceDirectories("outside");
  WriteFile("outside/precious", "");
  auto logged = [&, seen = std::size_t{0}]() mutable {
    const std::string log = client.Log();
    return log.substr(std::exchange(seen, log.size()));
  };
  for (const std::string spelling : {"shortcut/.", "shortcut\\.", "shortcut/./", "shortcut\\.\\"}) {
    SCOPED_TRACE(spelling);
    fs::create_directory_symlink("outside", "shortcut");
    Script("xcopydir({" + spelling + "}, {taken})");
    EXPECT_TRUE(FileExists("outside/precious"));
    EXPECT_THAT(logged(), HasSubstr("XCopyDir Error : shortcut is a link"));
    Script("deletedir({" + spelling + "})");
    EXPECT_TRUE(FileExists("outside/precious"));
    EXPECT_THAT(logged(), HasSubstr("DeleteDir Error : shortcut is a link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status("shortcut")));
  }
}

TEST_P(FileFunctions, AStepBackAfterALinkIsTakenBesideTheLink) {
  ForceDirectories("outside/target");
  ForceDirectories("work");
  WriteFile("outside/precious", "");
  WriteFile("work/mine", "");
  fs::create_directory_symlink("../outside/target", "work/link");

  Script("xcopydir({work/link/..}, {taken})");
  EXPECT_TRUE(DirectoryExists("outside/target") && FileExists("outside/precious"));
  EXPECT_TRUE(fs::is_symlink("taken/link") && FileExists("taken/mine"));

  Script("xcopydir({taken\\link\\..}, {work})\ndeletedir({work/link/..})");
  EXPECT_TRUE(DirectoryExists("outside/target") && FileExists("outside/precious"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("work")));
  Script("removefile({taken/link/../precious})");
  EXPECT_TRUE(FileExists("outside/precious"));
}

/// Swaps the folder "box/work" and the link "box/evil", which leads to "outside", until it is destroyed. A link that
/// a deletion removed comes back.
class Swapper {
 public:
  Swapper() : thread_([this] { Run(); }) {}
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() const {
    while (!stop_) {
      if (renameat2(AT_FDCWD, "box/work", AT_FDCWD, "box/evil", RENAME_EXCHANGE) == 0) continue;
      for (const char* name : {"box/work", "box/evil"}) (void)symlink("../outside", name);
    }
  }

  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

TEST_P(FileFunctions, AFolderSwappedForALinkMeanwhileLeadsNowhereOutside) {
  ForceDirectories("outside");
  ForceDirectories("box/work");
  fs::create_directory_symlink("../outside", "box/evil");
  const int work = open("box/work", O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  ASSERT_GE(work, 0);
  int lost = 0;
  {
    const Swapper swapper;
    for (int round = 0; round < 400; ++round) {
      // The folder keeps a subfolder, so that it is never removed itself.
      mkdirat(work, "sub", 0777);
      close(openat(work, "mine", O_CREAT | O_WRONLY | O_CLOEXEC, 0666));
      if (!FileExists("outside/precious")) WriteFile("outside/precious", "");
      Script(round % 2 == 0 ? "deletedir({box/work})" : "xcopydir({box/work}, {taken})");
      if (!FileExists("outside/precious")) ++lost;
    }
  }
  close(work);
  EXPECT_EQ(lost, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status("taken/precious")));
}

}  // namespace
}  // namespace rvx::test
