// What providers that are killed while they write leave behind, and when it goes.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "provider/provider_fixture.h"

namespace rvx::test {
namespace {

class Leftovers : public testing::TestWithParam<Engine>, protected ConnectedSite {
 protected:
  Leftovers() : ConnectedSite(GetParam()) { client.gf.AppName = "app"; }

  fs::path Folder(const std::string& name) const { return client.gf.StartPath + name; }

  /// The unfinished files of the cache and the scratch files of the folder "temp", by folder and name.
  StringList Names() const {
    StringList names;
    for (const auto& [folder, mask] : {std::pair{"Structures/app/", ".rvx-*.tmp"},
                                       {"temp/", ".rvx-*.tmp"},
                                       {"temp/", "xmlmemo*"},
                                       {"temp/", "xmlblob*"}}) {
      for (const FolderEntry& entry : ListFolder(Folder(folder), mask)) names.push_back(folder + entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  /// Runs `work` on a provider in a child process, which waits for the end of the pipe `hold` before it ends when
  /// that is given.
  pid_t Child(const std::function<void(TQrProvider&)>& work, const int* hold = nullptr) const {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    try {
      Client own(site);
      own.gf.AppName = "app";
      own.gf.exeverno = "10.2.0.1";
      TQrProvider provider(own.dbm());
      work(provider);
      char ignored = 0;
      if (hold != nullptr) {
        close(hold[1]);
        (void)read(hold[0], &ignored, 1);
      }
    } catch (const Exception&) {
    }
    _exit(0);
  }

  /// Saves and reads definitions in a child that is killed at each of the steps that leave a file of another kind.
  void KillWriters() const {
    const std::pair<FileStep, const char*> kill_points[] = {{FileStep::Delete, "xmlmemo*"},
                                                            {FileStep::Rename, "xmlblob*"},
                                                            {FileStep::Delete, "xmlblob*"},
                                                            {FileStep::Rename, "memo.iviews"}};
    for (const auto& [step, mask] : kill_points) {
      const pid_t pid = Child([step, mask](TQrProvider& provider) {
        SetFileStepHook([=](FileStep at, const fs::path& path) {
          if (at == step && MatchesMask(path.filename().native(), mask)) kill(getpid(), SIGKILL);
        });
        provider.SetStructure("iviews", "memo", "", Definition("memo"), false);
        provider.SetStructure("tstructs", "blob", "", Definition("blob"), false);
        provider.GetStructure("iviews", "memo", "", "");
        provider.GetStructure("tstructs", "blob", "", "");
      });
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status)) << mask;
    }
  }
};
INSTANTIATE_TEST_SUITE_P(On, Leftovers, kServers, testing::PrintToStringParamName());

TEST_P(Leftovers, GoOnceEveryLiveProviderIsYoungerThanThem) {
  // Each start removes what the kill before left.
  KillWriters();
  EXPECT_EQ(Names().size(), 1U);

  // A provider that lives on through the next kills, with a scratch file of its own.
  int hold[2];
  ASSERT_EQ(pipe(hold), 0);
  const fs::path own = Folder("temp/xmlmemo99999999");
  const pid_t holder = Child([&](TQrProvider&) { WriteFile(own, "in use"); }, hold);
  close(hold[0]);
  while (!FileExists(own)) usleep(1'000);
  EXPECT_EQ(Names(), StringList{"temp/xmlmemo99999999"});
  KillWriters();
  const StringList younger = Names();
  EXPECT_EQ(younger.size(), 5U);

  {
    const TQrProvider started(client.dbm());
    EXPECT_EQ(Names(), younger);
    close(hold[1]);
    waitpid(holder, nullptr, 0);
    client.gf.DeleteStructureResource();
    for (const std::string& name : Names()) EXPECT_TRUE(name.starts_with("temp/")) << name;
    const TQrProvider again(client.dbm());
    EXPECT_EQ(Names(), StringList{});
  }
  EXPECT_EQ(ListFolder(Folder("temp.writers")).size() + ListFolder(Folder("Structures/app.writers")).size(), 0U);
}

TEST_P(Leftovers, AreTakenByTheNamesOfTheProvidersOwnFilesAlone) {
  const std::pair<const char*, bool> files[] = {{"temp/xmlmemo00100001", false},
                                                {"temp/xmlblob00100002", false},
                                                {"temp/.rvx-0123456789abcdef.tmp", false},
                                                {"Structures/app/.rvx-0123456789abcdef.tmp", false},
                                                {"temp/xmlmemo-notes.txt", true},
                                                {"temp/xmlblob.pdf", true},
                                                {"temp/xmlmemo", true},
                                                {"Structures/app/list.iviews", true},
                                                {"Structures/app/.rvx-a.lviews.tmp", true}};
  for (const auto& [file, kept] : files) {
    ForceDirectories(Folder(file).parent_path());
    WriteFile(Folder(file), "");
  }
  const TQrProvider started(client.dbm());
  for (const auto& [file, kept] : files) EXPECT_EQ(FileExists(Folder(file)), kept) << file;
}

}  // namespace
}  // namespace rvx::test
