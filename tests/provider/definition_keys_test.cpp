// Which rows a save or a read of a definition takes, and which cached copies stand for them.

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "foundation/compression.h"
#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

class DefinitionKeys : public ProviderOnServer {
 protected:
  std::string Read(const std::string& table, const std::string& name) {
    return Body(provider.GetStructure(table, name, "", ""));
  }
  std::string ReadFor(const std::string& table, const std::string& name, const std::string& user) {
    return Body(provider.GetStructure(table, name, "", "", user));
  }
  fs::path Copy(const std::string& file) const { return gf.StartPath + "Structures/app/" + file; }
  /// Every row of `table` but the ones of `name`, whole.
  StringList OtherRows(const std::string& table, const std::string& name = "") {
    return db.Rows(
        fmt::format("select name, caption, username, transid, props from {} where name is not null and "
                    "name <> '{}' order by name, username, blobno",
                    table, name));
  }
};
INSTANTIATE_TEST_SUITE_P(On, DefinitionKeys, kServers, testing::PrintToStringParamName());

/// A save whose key has an empty part, and the rows that its condition would match if an empty text matched null.
struct EmptyKeyCase {
  const char* what;
  const char* table;
  std::function<void(TQrProvider&)> save;
  /// Refused, for its key would be that of the definition that all users share.
  bool refused;
};

TEST_P(DefinitionKeys, ASaveWithAnEmptyPartOfItsKeyLeavesEveryOtherDefinitionAsItWas) {
  db.Run(
      "insert into iviews (name, caption, blobno, props) values ('keepnull', null, 1, "
      "'<root><body>null</body></root>'),"
      " ('keepempty', '', 1, '<root><body>empty</body></root>');");
  for (const std::string table : {"tstructs", "lviews"}) {
    provider.SetStructure(table, "sale", "", Definition("shared"), false);
    provider.SetStructure(table, "sale", "", "bob", Definition("bob's"), false);
    provider.SetStructure(table, "sale", "", "all", Definition("all's"), false);
  }
  const EmptyKeyCase cases[] = {
      {"empty name and caption", "iviews",
       [](TQrProvider& p) { p.SetStructure("iviews", "", "", Definition("new"), false); }, false},
      {"empty user", "tstructs",
       [](TQrProvider& p) { p.SetStructure("tstructs", "sale", "", "", Definition("new"), false); }, true},
      {"empty user and transaction", "tstructs",
       [](TQrProvider& p) { p.SetStructure("tstructs", "sale", "", "", "", "", Definition("new")); }, true},
      {"empty user, recorded transaction", "lviews",
       [](TQrProvider& p) { p.SetStructure("lviews", "sale", "", "", "t1", Definition("new"), false); }, true},
  };
  for (const EmptyKeyCase& test : cases) {
    SCOPED_TRACE(test.what);
    const StringList before = OtherRows(test.table);
    if (test.refused) {
      EXPECT_THAT(ErrorOf([&] { test.save(provider); }), HasSubstr("cannot be saved for an empty user"));
    } else {
      test.save(provider);
    }
    EXPECT_EQ(OtherRows(test.table), before);
  }
  fs::remove_all(Copy(""));
  for (const std::string table : {"tstructs", "lviews"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(ReadFor(table, "sale", "bob"), "bob's");
    // An empty user has no definition of their own, and gets the one of every user.
    EXPECT_EQ(ReadFor(table, "sale", ""), "all's");
  }
  EXPECT_EQ(Read("iviews", "keepnull"), "null");
  EXPECT_EQ(Read("iviews", "keepempty"), "empty");
  EXPECT_EQ(db.Value("select count(*) from iviews where coalesce(name, '') = ''"), "1");
}

TEST_P(DefinitionKeys, NamesThatDifferOnlyInCaseAreTwoDefinitions) {
  for (const std::string table : {"tstructs", "iviews"}) {
    SCOPED_TRACE(table);
    provider.SetStructure(table, "List", "", Definition("upper"), false);
    provider.SetStructure(table, "list", "", Definition("lower"), false);
    provider.SetStructure(table, "Solo", "", Definition("solo"), false);
    StringList names = db.Rows("select name from " + table + " where blobno = 1");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (StringList{"List", "Solo", "list"}));
    for (const bool run_mode : {false, true, true}) {
      gf.RunMode = run_mode;
      EXPECT_EQ(Read(table, "List"), "upper");
      EXPECT_EQ(Read(table, "list"), "lower");
      EXPECT_EQ(Read(table, "SOLO"), "solo");
      EXPECT_EQ(ErrorOf([&] { Read(table, "LIST"); }),
                table + " [LIST] is ambiguous: List, list match it without case");
    }
    provider.DeleteStrucutre(table, "list", "");
    EXPECT_EQ(Read(table, "List"), "upper");
    EXPECT_EQ(Read(table, "LIST"), "upper");
    EXPECT_EQ(Read(table, "list"), "upper");
    gf.RunMode = false;
  }
  provider.SetStructure("lviews", "List", "", "ann", "t1", "", Definition("upper"));
  provider.SetStructure("lviews", "list", "", "ann", "t1", "", Definition("lower"));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Body(provider.GetStructure("lviews", "List", "", "", "ann", "t1")), "upper");
    EXPECT_EQ(Body(provider.GetStructure("lviews", "list", "", "", "ann", "t1")), "lower");
  }
}

TEST_P(DefinitionKeys, ASaveRemovesEveryCopyThatCouldStandForItsRows) {
  const auto read = [&](const std::string& user, const std::string& transid) {
    return Body(provider.GetStructure("lviews", "lv", "", "", user, transid));
  };
  provider.SetStructure("lviews", "lv", "", "ann", "t1", "", Definition("one"));
  provider.SetStructure("lviews", "lv", "", "all", Definition("shared"), false);
  EXPECT_EQ(read("ann", "t1"), "one");
  EXPECT_EQ(ReadFor("lviews", "lv", "ann"), "one");
  EXPECT_EQ(ReadFor("lviews", "LV", "bob"), "shared");

  provider.SetStructure("lviews", "lv", "", "ann", "t1", Definition("two"), false);
  EXPECT_EQ(read("ann", "t1"), "two");
  provider.SetStructure("lviews", "lv", "", "ann", "t1", "", Definition("three"));
  EXPECT_EQ(ReadFor("lviews", "lv", "ann"), "three");
  provider.SetStructure("lviews", "lv", "", "all", Definition("shared anew"), false);
  EXPECT_EQ(ReadFor("lviews", "LV", "bob"), "shared anew");

  provider.DeleteStrucutre("lviews", "lv", "", "t1");
  EXPECT_EQ(ReadFor("lviews", "lv", "ann"), "shared anew");
}

TEST_P(DefinitionKeys, ACopyThatCannotBeRefilledIsLoggedAndTheReadGoesOn) {
  gf.RunMode = true;
  for (const std::string table : {"tstructs", "iviews"}) {
    SCOPED_TRACE(table);
    provider.SetStructure(table, "list", "", Definition("stored"), false);
    fs::remove_all(Copy(""));
    SetFileStepHook([cache = Copy("").parent_path()](FileStep step, const fs::path& path) {
      if (step == FileStep::Write && path.parent_path() == cache) throw EOSError("write file", ENOSPC);
    });
    EXPECT_EQ(Read(table, "list"), "stored");
    SetFileStepHook({});
    EXPECT_FALSE(FileExists(Copy("list." + table)));
  }
  EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\GetStructure - write file"));
}

TEST_P(DefinitionKeys, AReadWithoutAUserTakesOnlyWhatAllUsersShare) {
  for (const std::string table : {"iviews", "tstructs"}) {
    SCOPED_TRACE(table);
    provider.SetStructure(table, "Stock", "", Definition("shared"), false);
    provider.SetStructure(table, "stock", "", "ann", Definition("ann's"), false);
    for (const bool run_mode : {false, true}) {
      gf.RunMode = run_mode;
      EXPECT_EQ(Read(table, "stock"), "shared");
      EXPECT_EQ(Read(table, "STOCK"), "shared");
      EXPECT_EQ(ReadFor(table, "stock", "ann"), "ann's");
    }
  }
  // Rows stored with an empty user are shared as well.
  db.Run(
      "insert into lviews (name, username, blobno, props) values ('Old', '', 1, '<root><body>old</body></root>'),"
      " ('old', 'bob', 1, '<root><body>bob''s</body></root>');");
  EXPECT_EQ(Read("lviews", "old"), "old");
}

TEST_P(DefinitionKeys, AReadThatMeetsADeletionGivesTheDefinitionOrNone) {
  for (const std::string table : {"iviews", "tstructs"}) {
    SCOPED_TRACE(table);
    provider.SetStructure(table, "list", "", Definition("stored"), false);
    std::string read;
    {
      const DeletionAfterStatement deletion(db, gf.DoDebug.filename, "select * from " + table,
                                            "delete from " + table + ";");
      read = ErrorOf([&] { EXPECT_EQ(Read(table, "list"), "stored"); });
    }
    EXPECT_THAT(read, testing::AnyOf("(no error)", table + " [list] is not available..."));
  }
}

TEST_P(DefinitionKeys, ASaveRemovesTheCopiesOfItsNameInACaseBeyondAscii) {
  gf.RunMode = true;
  if (GetParam() == Engine::Sqlite) {
    // SQLite lowers ASCII letters only, so élan is another name there.
    provider.SetStructure("iviews", "Élan", "", Definition("old"), false);
    EXPECT_EQ(ErrorOf([&] { Read("iviews", "élan"); }), "iviews [élan] is not available...");
    return;
  }
  const auto save = [&](const std::string& body) {
    provider.SetStructure("iviews", "Élan", "", Definition(body), false);
    provider.SetStructure("lviews", "Ärger", "", "ann", Definition(body), false);
  };
  save("old");
  EXPECT_EQ(Read("iviews", "élan"), "old");
  EXPECT_EQ(ReadFor("lviews", "ärger", "ann"), "old");
  // Copies of other names, which the save must leave.
  const StringList others = {"Elan.iviews", "élans.iviews", "élan.lviews", "arger.lviews.ann", "ärgern.lviews.ann"};
  for (const std::string& file : others) WriteFile(Copy(file), "");
  save("new");
  EXPECT_EQ(Read("iviews", "élan"), "new");
  EXPECT_EQ(ReadFor("lviews", "ärger", "ann"), "new");
  for (const std::string& file : others) EXPECT_TRUE(FileExists(Copy(file))) << file;
  provider.DeleteStrucutre("iviews", "Élan", "");
  EXPECT_EQ(ErrorOf([&] { Read("iviews", "élan"); }), "iviews [élan] is not available...");
}

TEST_P(DefinitionKeys, ACopyServesOnlyTheNameThatItWasWrittenFor) {
  gf.RunMode = true;
  for (const std::string table : {"iviews", "tstructs"}) {
    SCOPED_TRACE(table);
    provider.SetStructure(table, "List", "", Definition("upper"), false);
    provider.SetStructure(table, "list", "", Definition("lower"), false);
    for (int round = 0; round < 2; ++round) {
      // What a folder that folds case makes of the two copies; the second time, of the table's compressed text.
      fs::copy_file(Copy("list." + table), Copy("List." + table), fs::copy_options::overwrite_existing);
      EXPECT_EQ(Read(table, "List"), "upper");
      EXPECT_FALSE(provider.state().readlocal);
      EXPECT_EQ(Read(table, "List"), "upper");
      EXPECT_TRUE(provider.state().readlocal);
      EXPECT_EQ(Read(table, "list"), "lower");
    }
  }
}

/// A folder on a vfat file system, which folds the case of names as a Windows or CIFS share does. It is mounted
/// through FUSE, which needs no module of the kernel's own.
class FoldingFolder {
 public:
  explicit FoldingFolder(const fs::path& folder) : folder_(folder), image_(folder.string() + ".img") {
    fs::create_directories(folder_);
    WriteFile(image_, "");
    fs::resize_file(image_, 16 << 20);
    mounted_ = Run(fmt::format("mkfs.vfat '{}'", image_.string())) &&
               Run(fmt::format("fusefat -o rw+ '{}' '{}'", image_.string(), folder_.string()));
  }
  FoldingFolder(const FoldingFolder&) = delete;
  FoldingFolder& operator=(const FoldingFolder&) = delete;
  ~FoldingFolder() {
    if (mounted_) Run(fmt::format("fusermount -u '{}'", folder_.string()));
  }

  bool mounted() const { return mounted_; }

 private:
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  fs::path folder_, image_;
  bool mounted_ = false;
};

TEST_P(DefinitionKeys, OnAFolderThatFoldsCaseEachNameKeepsItsOwnDefinition) {
  const FoldingFolder folding(Copy("").parent_path());
  ASSERT_TRUE(folding.mounted()) << "No vfat file system could be mounted";
  WriteFile(Copy("Probe"), "");
  ASSERT_TRUE(FileExists(Copy("PROBE"))) << "The folder keeps the case of names apart";
  DeleteFile(Copy("Probe"));
  gf.RunMode = true;
  for (const char* name : {"List", "list"}) {
    for (const char* table : {"iviews", "tstructs"}) provider.SetStructure(table, name, "", Definition(name), false);
    provider.SetStructure("lviews", name, "", "ann", Definition(name), false);
  }
  for (int round = 0; round < 2; ++round) {
    for (const std::string name : {"List", "list"}) {
      EXPECT_EQ(Read("iviews", name), name);
      EXPECT_EQ(Read("tstructs", name), name);
      EXPECT_EQ(ReadFor("lviews", name, "ann"), name);
    }
  }
}

TEST_P(DefinitionKeys, TwoProcessesThatSaveAtOnceLeaveNoCopyUnlikeTheRows) {
  TwoSavers savers(site, [](TQrProvider& saver, int id, int round) {
    saver.SetStructure("iviews", "list", "", Definition(fmt::format("{}:{}", id, round)), false);
  });
  int stale = 0;
  for (int round = 0; round < 150; ++round) {
    savers.Round(round);
    const XmlDocument copy = provider.state().cache.Load("list.iviews", "list");
    if (copy && Body(copy) != Read("iviews", "list")) ++stale;
  }
  EXPECT_EQ(stale, 0);
}

TEST_P(DefinitionKeys, AReadBesideASaveLeavesNoCopyUnlikeTheRows) {
  provider.SetStructure("iviews", "list", "", Definition("first"), false);
  // The slow disk is the reader's, which may then write its copy after the save has removed the others.
  TwoSavers processes(site, [](TQrProvider& process, int id, int round) {
    if (id == 0) {
      process.GetStructure("iviews", "list", "", "");
    } else {
      process.SetStructure("iviews", "list", "", Definition(fmt::format("{}", round)), false);
    }
  });
  int stale = 0;
  for (int round = 0; round < 150; ++round) {
    processes.Round(round);
    const XmlDocument copy = provider.state().cache.Load("list.iviews", "list");
    if (copy && Body(copy) != Read("iviews", "list")) ++stale;
  }
  EXPECT_EQ(stale, 0);
}

TEST_P(DefinitionKeys, TwoProcessesThatSaveANewNameAtOnceStoreItOnce) {
  TwoSavers savers(site, [](TQrProvider& saver, int id, int round) {
    for (const char* table : {"iviews", "tstructs"})
      saver.SetStructure(table, fmt::format("new{}", round), "", Definition(fmt::format("{}:{}", id, round)), false);
  });
  for (int round = 0; round < 40; ++round) savers.Round(round);
  for (const std::string table : {"iviews", "tstructs"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(db.Rows("select name from " + table + " where blobno = 1 group by name having count(*) > 1"),
              StringList{});
    for (int round = 0; round < 40; ++round) EXPECT_THAT(Read(table, fmt::format("new{}", round)), HasSubstr(":"));
  }
}

TEST_F(RecordedProvider, SqlServerLocksTheKeyOfADefinitionBeforeItsRowsAreReplaced) {
  SetKind("ms sql");
  database.Answer("sdt", MakeResult({{"sdt", ftDateTime}}, {{"2024-03-05 10:00:00"}}));
  provider.SetStructure("iviews", "list", "", Definition("new"), false);
  const StringList sql = database.Sql();
  const auto first = [&](std::string_view part) {
    return std::find_if(sql.begin(), sql.end(), [&](const std::string& text) { return Contains(text, part); }) -
           sql.begin();
  };
  EXPECT_LT(first("BEGIN"), first("sp_getapplock @Resource = 'iviews:name=''list''', @LockMode = 'Exclusive'"));
  EXPECT_LT(first("sp_getapplock"), first("delete from iviews"));
  EXPECT_LT(first("delete from iviews"), first("COMMIT"));
}

}  // namespace
}  // namespace rvx::test
