#include "foundation/file_helpers.h"

#include "fixtures.h"

namespace rvx::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class FileHelpers : public SessionTest {
 protected:
  static void MakeFiles(std::initializer_list<fs::path> files) {
    for (const fs::path& file : files) {
      ForceDirectories(fs::absolute(file).parent_path());
      WriteFile(file, "123");
    }
  }
};

TEST_F(FileHelpers, SplitPathsAtEitherSeparator) {
  const char* cases[][3] = {{"a/b\\c.txt", "c.txt", "a/b\\"}, {"a/b/", "b/", "a/"}, {"c", "c", "?"}, {"a/", "", "?"}};
  for (const auto& [path, name, parent] : cases) {
    std::string found = "?";
    EXPECT_EQ(ReadFileName(path, found), name);
    EXPECT_EQ(found, parent);
  }
}

TEST_F(FileHelpers, DeleteOnlyTheMatchingFiles) {
  MakeFiles({"Structures/app/a.RES", "Structures/app/b.cls", "Structures/app/c.xml", "Structures/app/d.res/x.res",
             "twin.txt", "TWIN.txt"});
  gf.AppName = "app";
  gf.DeleteStructureResource();
  EXPECT_THAT(GetSortedFileList("Structures/app/?*.???"), testing::UnorderedElementsAre("c.xml", "d.res"));
  DeleteFilesFromFolder("twin.txt");
  EXPECT_THAT(GetSortedFileList("*.txt"), ElementsAre("TWIN.txt"));
}

TEST_F(FileHelpers, AStepBackIsTakenBesideALinkAndAFolderThatIsALinkIsItsTarget) {
  MakeFiles({"outside/target/kept.res", "outside/kept.res", "work/own.res", "site/cache/old.res"});
  fs::create_directory_symlink("../outside/target", "work/link");
  DeleteFilesFromFolder(LocalPath("work\\link\\..\\*.res"));
  EXPECT_FALSE(FileExists("work/own.res"));
  EXPECT_TRUE(FileExists("outside/target/kept.res") && FileExists("outside/kept.res"));
  DeleteFilesFromFolder("work/link/*.res", OpenFolder::Link::Refuse);
  EXPECT_TRUE(FileExists("outside/target/kept.res"));

  // A site may keep a folder of its own elsewhere, behind a link.
  fs::rename("site/cache", "outside/cache");
  fs::create_directory_symlink("../outside/cache", "site/cache");
  DeleteFilesFromFolder("site/cache/*.res");
  EXPECT_FALSE(FileExists("outside/cache/old.res"));
}

TEST_F(FileHelpers, RemoveEmptiedFoldersUpToOneWithContent) {
  MakeFiles({"a/keep.txt", "a/b/Thumbs.DB", "a/b/c/thumbs.db"});
  EXPECT_TRUE(IsDirectoryEmpty("missing"));
  DeleteDirectories("a/b/missing");
  EXPECT_TRUE(DirectoryExists("a/b/c"));
  DeleteDirectories("a/b/c/");
  EXPECT_FALSE(DirectoryExists("a/b"));
  EXPECT_TRUE(FileExists("a/keep.txt"));
}

TEST_F(FileHelpers, DeleteAFileOnlyWhenItIsReadOnly) {
  StartTrace();
  MakeFiles({"f"});
  gf.DeleteReadOnlyFile("f");
  fs::permissions("f", fs::perms::owner_read);
  gf.DeleteReadOnlyFile("f");
  EXPECT_FALSE(FileExists("f"));
  EXPECT_THAT(Trace(), ElementsAre("Removing ReadOnly mode from the file", "Deleting the file again",
                                   "File has been deleted successfully."));

  gf.DeleteReadOnlyFile("f");
  EXPECT_THAT(Trace(), testing::IsSupersetOf({"Error while deleting file f", "Error : No such file or directory"}));
  EXPECT_THAT(Log(), ElementsAre("uGeneralFunction\\DeleteReadOnlyFile - Error : No such file or directory"));
  EXPECT_FALSE(RemoveReadOnly("f"));
}

TEST_F(FileHelpers, AFileIsInUseWhileItIsOpen) {
  EXPECT_FALSE(IsFileInUse("f"));
  MakeFiles({"f"});
  EXPECT_FALSE(IsFileInUse("f"));
  const File reader("f", File::Mode::Read);
  EXPECT_TRUE(IsFileInUse("f"));
}

TEST_F(FileHelpers, SizesSumAFolderAndDoNotWrap) {
  MakeFiles({"d/big.bin", "d/small", "d/sub/skipped.txt"});
  fs::resize_file("d/big.bin", 5ULL << 30);
  EXPECT_EQ(FileSize("d/big.bin"), 5ULL << 30);
  EXPECT_EQ(FileSize("d"), (5ULL << 30) + 3);
  EXPECT_EQ(FileSize("d/sub/"), 3);
  EXPECT_EQ(FileSize("d/missing.txt"), 0);
}

TEST_F(FileHelpers, ListOldestFirst) {
  MakeFiles({"d/a", "d/b", "d/c", "d/e"});
  const auto now = fs::file_time_type::clock::now();
  for (const auto& [file, age] : {std::pair("d/b", 9s), {"d/a", 8s}, {"d/e", 7s}, {"d/c", 7s}, {"d", 6s}}) {
    fs::last_write_time(file, now - age);
  }
  EXPECT_THAT(GetSortedFileList("d/*.*"), ElementsAre("b", "a", "c", "e", ".", ".."));
  EXPECT_THAT(GetSortedFileList("missing/*.*"), ElementsAre());
}

TEST_F(FileHelpers, OpenAFileWithItsProgramAndWait) {
  WriteFile("xdg-open", "#!/bin/sh\n/bin/sleep 0.1\nprintf %s \"$1\" > opened\n");
  fs::permissions("xdg-open", fs::perms::owner_all);
  const std::string search_path = getenv("PATH");
  setenv("PATH", folder.path().c_str(), 1);
  const char* name = "-a; $(b).txt";
  EXPECT_FALSE(ShellExecute_WithInfo(name));
  MakeFiles({name});
  EXPECT_TRUE(ShellExecute_WithInfo(name));
  setenv("PATH", search_path.c_str(), 1);
  EXPECT_EQ(ReadFile("opened"), fs::absolute(name));
}

}  // namespace
}  // namespace rvx::test
