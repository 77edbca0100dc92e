#include "expr/sequences.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "data/all_or_nothing.h"
#include "foundation/text.h"
#include "script_fixture.h"

namespace rvx::test {
namespace {

class Sequences : public ScriptFixture {
 protected:
  Sequences() {
    database.Run(
        "insert into sequence (prefix, transtype, fieldname, activesequence, lastno, noofdigits)"
        " values ('OLD', 'Inv', 'docno', 'F', 500, 3), ('INV', 'Inv', 'docno', 'T', 7, 3);"
        "create table invoice (invoiceid numeric(16), docno varchar(20)); insert into invoice values (1, null);");
  }

  TAutoGenRec record{.Transid = "inv",
                     .FieldName = "DocNo",
                     .Prefix = "A",
                     .TableName = "invoice",
                     .RType = "auto",
                     .RecordId = 1,
                     .Active = true};
};

INSTANTIATE_TEST_SUITE_P(On, Sequences, testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Sqlite),
                         testing::PrintToStringParamName());

TEST_P(Sequences, NumberARecordAndItsDependants) {
  TEVAL::AutoGenPost(record, provider);
  EXPECT_EQ(database.Value("select docno from invoice"), "A007");

  client.gf.AutoGenData = {record};
  EXPECT_EQ(FindParentAutoGenValue({.ParentTransid = "inv", .ParentFldName = "DocNo"}, provider), "A007");
  EXPECT_EQ(GetNextSequence({.Transid = "inv", .FieldName = "docno", .Prefix = "Old"}, provider), "Old500");
  EXPECT_EQ(GetNextSequence({.Transid = "other", .FieldName = "docno", .Active = true}, provider), "");

  record.PrefixField = "branch,100,4";
  EXPECT_EQ(GetNextSequence(record, provider), "A0100");
  EXPECT_EQ(GetNextSequence(record, provider), "A0101");
}

TEST_P(Sequences, ANumberThatIsNotStoredIsNotUsedUp) {
  TAutoGenRec lost = record;
  lost.TableName = "missing";
  EXPECT_THROW(TEVAL::AutoGenPost(lost, provider), Exception);
  TAutoGenRec absent = record;
  absent.RecordId = 2;
  EXPECT_THROW(TEVAL::AutoGenPost(absent, provider), Exception);
  EXPECT_EQ(absent.Value, "");
  {
    const AllOrNothing never_committed(client.dbm());
    EXPECT_EQ(GetNextSequence(record, provider), "A007");
  }
  EXPECT_EQ(GetNextSequence(record, provider), "A007");
}

TEST_P(Sequences, LosingTheRaceForASeriesIsNoFailure) {
  // This key refuses the series as a rival's insert would.
  database.Run("create unique index one_series on sequence (description);");
  record.PrefixField = "branch";
  const AllOrNothing transaction(client.dbm());
  EXPECT_EQ(GetNextSequence(record, provider), "A1");
  record.Prefix = "B";
  EXPECT_EQ(GetNextSequence(record, provider), "");
  record.Prefix = "A";
  EXPECT_EQ(GetNextSequence(record, provider), "A2");
}

/// Writes what it draws into a file, and ends the process without touching the parent's connections.
[[noreturn]] void DrawAndExit(const Site& site, TAutoGenRec record, int count, bool in_transaction) {
  try {
    Client client(site);
    TQrProvider provider(client.dbm());
    for (int i = 0; i < 2 * count; ++i) {
      record.PrefixField = i % 2 == 0 ? "branch,7,3" : "";
      record.Prefix = i % 2 == 0 ? "B" : "A";
      std::optional<AllOrNothing> transaction;
      if (in_transaction) {
        transaction.emplace(client.dbm());
        // On MariaDB, a read fixes what the rest of the transaction sees.
        provider.ExecSQL("select lastno from sequence", "", "", true);
      }
      const std::string number = GetNextSequence(record, provider);
      if (transaction) transaction->Commit();
      AppendToFile("drawn", number + "\n");
    }
  } catch (const Exception& failure) {
    AppendToFile("drawn", std::string(failure.what()) + "\n");
  }
  _exit(0);
}

TEST_P(Sequences, SeveralProcessesGetNoNumberTwiceAndLeaveNoGap) {
  constexpr int kProcesses = 4;
  constexpr int kEach = 25;
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    children.push_back(fork());
    if (children.back() == 0) DrawAndExit(site, record, kEach, i % 2 == 0);
  }
  for (const pid_t child : children) waitpid(child, nullptr, 0);

  StringList expected;
  for (const char* prefix : {"A", "B"}) {
    for (int i = 0; i < kProcesses * kEach; ++i) expected.push_back(prefix + LeftPad(std::to_string(7 + i), 3, '0'));
  }
  StringList drawn = SplitLines(ReadFile("drawn"));
  std::ranges::sort(drawn);
  EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace rvx::test
