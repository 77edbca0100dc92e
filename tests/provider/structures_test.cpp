#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// Several chunks even when compressed, with blanks and characters of several bytes around every cut.
std::string LongText(unsigned seed) {
  std::string text = "it's C:\\new <&>\r\n";
  for (const char byte : Noise(seed, 40'000)) text += ToHex({&byte, 1}) + " €ü ";
  return text;
}

class Structures : public ProviderOnServer {
 protected:
  void Save(const std::string& table, const std::string& name, const std::string& body) {
    provider.SetStructure(table, name, "Caption", Definition(body), false);
  }
  std::string Read(const std::string& table, const std::string& name) {
    return Body(provider.GetStructure(table, name, "", ""));
  }
  fs::path Copy(const std::string& file) const { return gf.StartPath + "Structures/app/" + file; }
  fs::path CacheFolder() const { return Copy("").parent_path(); }
  bool FromCache() { return provider.state().readlocal; }
};
INSTANTIATE_TEST_SUITE_P(On, Structures, kServers, testing::PrintToStringParamName());

TEST_P(Structures, GoThroughSaveReadCacheAndDeleteUnchanged) {
  const std::string text = LongText(1);
  for (const std::string table : {"tstructs", "iviews"}) {
    SCOPED_TRACE(table);
    Save(table, "Größe's", text);
    EXPECT_GT(db.Rows("select blobno from " + table).size(), 1U);
    DeleteFile(Copy("Größe's." + table));

    gf.RunMode = true;
    for (const bool from_cache : {false, true}) {
      const XmlDocument read = provider.GetStructure(table, "Größe's", "", "");
      EXPECT_EQ(FromCache(), from_cache);
      EXPECT_TRUE(Body(read) == text);
      EXPECT_EQ(read.Root().Attribute("updatedon"), provider.getupdtime);
      EXPECT_EQ(read.Root().Attribute("sverno"), table == "tstructs" ? "10201" : "");
      EXPECT_EQ(provider.GetStructCaption, "Caption");
    }

    provider.DeleteStrucutre(table, "Größe's", "");
    EXPECT_EQ(ErrorOf([&] { Read(table, "Größe's"); }), table + " [Größe's] is not available...");
  }
  EXPECT_TRUE(fs::is_empty(InSite("temp")));
}

TEST_P(Structures, TheCacheIsTrustedInRunModeUnlessItIsDamaged) {
  Save("iviews", "list", "cached");
  const std::string copy = ReadFile(Copy("list.iviews"));
  Save("iviews", "list", "stored");
  WriteFile(Copy("list.iviews"), copy);
  gf.RunMode = true;
  EXPECT_EQ(Read("iviews", "list"), "cached");

  WriteFile(Copy("list.iviews"), copy.substr(0, copy.size() / 2));
  EXPECT_EQ(Read("iviews", "list"), "stored");

  WriteFile(Copy("list.iviews"), copy);
  gf.RunMode = false;
  EXPECT_EQ(Read("iviews", "list"), "stored");
}

TEST_P(Structures, ASaveRefreshesACopyThatWasReadInAnotherCase) {
  gf.RunMode = true;
  Save("iviews", "list", "old");
  EXPECT_EQ(Read("iviews", "LIST"), "old");
  Save("iviews", "list", "new");
  EXPECT_EQ(Read("iviews", "LIST"), "new");
}

TEST_P(Structures, AreStampedByTheirCreationChangeAndImport) {
  const std::string stamps = "select createdby, updatedby, coalesce(importedby, '') from iviews";
  const XmlDocument definition = Definition("");
  provider.SetStructure("iviews", "list", "", definition, false);
  EXPECT_EQ(db.Value(stamps + " where caption = 'list' and createdon = updatedon"), "ann|ann|");

  gf.username = "bob";
  provider.SetStructure("iviews", "list", "", definition, false);
  EXPECT_EQ(db.Value(stamps), "ann|bob|");

  gf.username = "cyd";
  provider.SetStructure("iviews", "list", "", XmlDocument::Parse(R"(<root createdby="far" updatedby="away"/>)"), true);
  EXPECT_EQ(db.Value(stamps + " where importedon = '" + provider.getupdtime + "'"), "ann|away|cyd");
}

TEST_P(Structures, AUserGetsTheirOwnVersionOrElseTheSharedOne) {
  for (const std::string table : {"lviews", "tstructs"}) {
    SCOPED_TRACE(table);
    provider.SetStructure(table, "list", "", "all", Definition("C:\\shared"), false);
    provider.SetStructure(table, "list", "", "ann", "t1", "", Definition("one"));
    provider.SetStructure(table, "list", "", "ann", "t2", "", Definition("two"));
    fs::remove_all(Copy(""));
    EXPECT_EQ(Body(provider.GetStructure(table, "list", "", "", "bob")), "C:\\shared");
    EXPECT_EQ(Body(provider.GetStructure(table, "list", "", "", "ann", "t1")), "one");
    EXPECT_TRUE(FileExists(Copy("list." + table + ".t1.ann")));

    provider.DeleteStrucutre(table, "list", "", "t1");
    EXPECT_EQ(Body(provider.GetStructure(table, "list", "", "", "ann", "t1")), "C:\\shared");
    EXPECT_EQ(Body(provider.GetStructure(table, "list", "", "", "ann", "t2")), "two");
  }
  EXPECT_EQ(Read("lviews", "gone"), "");
  EXPECT_THROW(provider.GetStructure("lviews", "gone", "", "", "ann"), Exception);
}

TEST_P(Structures, ASaveThatFailsMidwayChangesNothing) {
  gf.RunMode = true;
  for (const std::string table : {"tstructs", "iviews"}) {
    SCOPED_TRACE(table);
    Save(table, "list", "old");
    db.Run("alter table " + table + " add constraint one_row check (blobno = 1);");
    EXPECT_THROW(Save(table, "list", LongText(1)), Exception);
    // The copy went before the rows were written, and the first read takes it from the table again.
    for (const bool from_cache : {false, true}) {
      EXPECT_EQ(Read(table, "list"), "old");
      EXPECT_EQ(FromCache(), from_cache);
    }
  }
  EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\SetStructure - "));
  EXPECT_THROW(provider.SetStructure("iviews", "own", "", "ann", Definition(LongText(1)), false), Exception);
  EXPECT_FALSE(FileExists(Copy("own.iviews.ann")));
}

/// Dies in the middle of a save: once the rows are committed, as it begins to write the copy.
[[noreturn]] void SaveAndDie(const Site& site, const fs::path& cache) {
  try {
    Client client(site);
    TQrProvider provider(client.dbm());
    client.gf.AppName = "app";
    SetFileStepHook([&](FileStep step, const fs::path& path) {
      if (step == FileStep::Create && path.parent_path() == cache) _exit(0);
    });
    provider.SetStructure("iviews", "list", "Caption", Definition("new"), false);
  } catch (const Exception&) {
  }
  _exit(1);
}

TEST_P(Structures, ASaveCutShortLeavesNoStaleCopy) {
  gf.RunMode = true;
  Save("iviews", "list", "old");
  const pid_t child = fork();
  if (child == 0) SaveAndDie(site, CacheFolder());
  int status = 1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "The save did not reach its copy";
  EXPECT_EQ(Read("iviews", "list"), "new");
  EXPECT_FALSE(FromCache());
}

TEST_P(Structures, ACopyThatCannotBeWrittenIsLoggedAndLeavesNone) {
  gf.RunMode = true;
  Save("iviews", "list", "old");
  SetFileStepHook([cache = CacheFolder()](FileStep step, const fs::path& path) {
    if (step == FileStep::Write && path.parent_path() == cache) throw EOSError("write file", ENOSPC);
  });
  EXPECT_THROW(Save("iviews", "list", "new"), EOSError);
  SetFileStepHook({});
  EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\SetStructure - write file"));
  EXPECT_EQ(Read("iviews", "list"), "new");
  EXPECT_FALSE(FromCache());
}

TEST_P(Structures, ASaveWithoutNameOrCaptionIsStoredAndFound) {
  for (const std::string body : {"first", "second"}) provider.SetStructure("iviews", "", "", Definition(body), false);
  const StringList rows = db.Rows("select props from iviews");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_THAT(rows.front(), HasSubstr("second"));
}

TEST_P(Structures, OnlyTheSaveForOneUserCommitsTheCallersTransaction) {
  dbm.StartTransaction(gf.connectionname);
  const bool began = dbm.InTransaction();
  Save("iviews", "shared", "");
  EXPECT_EQ(dbm.InTransaction(), began);
  provider.SetStructure("lviews", "own", "", "ann", "t1", Definition(""), false);
  EXPECT_FALSE(dbm.InTransaction());
  EXPECT_EQ(db.Value("select name from iviews"), "shared");
}

TEST_P(Structures, BadNamesAreRefusedBeforeAnythingIsStored) {
  EXPECT_THROW(Save("iviews", "../out", ""), Exception);
  EXPECT_THROW(provider.SetStructure("lviews", "list", "", "..\\ann", Definition(""), false), Exception);
  EXPECT_THROW(Read("lviews", "../out"), Exception);
  EXPECT_THROW(provider.DeleteStrucutre("iviews", "../out", ""), Exception);
  Save("iviews", "Resource", "");
  EXPECT_FALSE(provider.GetStructure("iviews", "", "Caption", ""));
  EXPECT_THAT(dialogs.shown,
              ElementsAre(HasSubstr("Resource is an reserved word"), "Name not found... -Caption - iviews"));
  EXPECT_EQ(db.Rows("select name from iviews union select name from lviews"), StringList{});
}

TEST_P(Structures, SavingATransactionDefinitionRemovesWhatWasDerivedFromIt) {
  for (const std::string file : {"sale.res", "sale_1.cds", "sales.res", "sale.txt"})
    WriteFile(InSite("Structures/app/" + file), "");
  Save("tstructs", "sale", "");
  StringList left;
  for (const FolderEntry& entry : ListFolder(Copy(""))) left.push_back(entry.name);
  EXPECT_THAT(left, testing::UnorderedElementsAre("sale.tstructs", "sales.res", "sale.txt"));
}

TEST_P(Structures, AreDeletedByTheirWholeCaption) {
  provider.SetStructure("iviews", "short", "Sales", Definition(""), false);
  provider.SetStructure("iviews", "long", "Sales, by month", Definition(""), false);
  provider.DeleteStrucutre("iviews", "", "No such caption");
  provider.DeleteStrucutre("iviews", "", "Sales, by month");
  EXPECT_EQ(db.Rows("select name from iviews"), StringList{"short"});
  EXPECT_FALSE(FileExists(Copy("long.iviews")));
}

TEST_P(Structures, NamesInUseAreKnownBeforeASave) {
  EXPECT_EQ(provider.GetNewName(), "iview1");
  db.Run(
      "insert into iviews (name, caption, blobno) values ('iview9', 'Nine', 1), ('iview0041', '', 1), ('iviewx', '', "
      "1);");
  EXPECT_EQ(provider.GetNewName(), "iview42");
  EXPECT_EQ(provider.B4SaveCheckExisting("iviews", "IVIEW9").Xml(), "<root><iview9>Nine</iview9></root>");
}

TEST_P(Structures, WithAStructureServiceTheTablesAreLeftAlone) {
  gf.structGetFrom = gf.structSetTo = "folder";
  gf.structURL = "structures";
  Save("iviews", "list", "mine");
  EXPECT_EQ(db.Rows("select name from iviews"), StringList{});
  remote.s = "hello~<root name='list' caption=' List '><body>served</body></root>";
  EXPECT_EQ(Read("iviews", "list"), "served");
  EXPECT_EQ(provider.GetStructCaption, "List");
}

TEST_P(Structures, ExecutedStatementsAreReportedOnRequest) {
  StringList reported;
  provider.UpdateChanges = [&](const std::string& sql) { reported.push_back(sql); };
  for (const bool on : {true, false}) {
    provider.SetUpdateChanges(on);
    Save("iviews", "list", "");
  }
  // MariaDB tells names that differ only in case apart by their bytes alone.
  EXPECT_THAT(reported, ElementsAre(GetParam() == Engine::MariaDb ? "delete from iviews where binary name='list'"
                                                                  : "delete from iviews where name='list'"));
}

}  // namespace
}  // namespace rvx::test
