#include "data/dataset/dataset_fixture.h"

namespace rvx::test {
namespace {

using testing::ElementsAre;
using testing::SizeIs;
using Operation = std::function<void(TXDS&)>;

const SqlError kNeverSent("no connection", SqlError::Cause::NotConnected);
const SqlError kLostInFlight("connection broke", SqlError::Cause::LostInFlight);

const std::vector<Operation> kReads = {
    [](TXDS& x) { OpenRows(x, "/* set */ select 'into' from ledger for update"); },
    [](TXDS& x) { x.FindRecord("ledger", "a=1"); },
};

const std::vector<Operation> kWrites = {
    [](TXDS& x) { SetStatement(x, "update ledger set a=a+1"), x.execsql(); },
    [](TXDS& x) { OpenRows(x, "with n as (insert into ledger values (1) returning a) select * from n"); },
    [](TXDS& x) { x.Submit("a", "1", "n"), x.insert("ledger"); },
    [](TXDS& x) { x.Submit("a", "1", "n"), x.update("ledger", ""); },
    [](TXDS& x) { x.DeleteRecord("ledger", ""); },
};

class DatasetRecovery : public RecordedDatasetFixture {
 protected:
  struct Outcome {
    bool succeeds;
    int sent;
    int reconnects;
    /// The message of a failure, when it is not that of the error met.
    const char* failure = nullptr;
  };

  /// Lets each operation meet `error` once, in every form.
  void Expect(const std::vector<Operation>& operations, const SqlError& error, const Outcome& expected) {
    for (const char* kind : {"postgre", "mysql", "access"}) {
      for (const bool buffered : {false, true}) {
        for (std::size_t i = 0; i < operations.size(); ++i) {
          SCOPED_TRACE(testing::Message() << kind << " buffered " << buffered << " operation " << i);
          Connect(kind);
          const auto x = Dataset(buffered);
          x->BeforePost = [](TXDS&) {};
          db.statements.clear();
          reconnects = 0;
          db.Fail("ledger", error);
          EXPECT_EQ(ErrorOf([&] { operations[i](*x); }), expected.succeeds  ? "(no error)"
                                                         : expected.failure ? expected.failure
                                                                            : error.what());
          EXPECT_THAT(db.Sql(), SizeIs(expected.sent));
          EXPECT_EQ(reconnects, expected.reconnects);
        }
      }
    }
  }
};

TEST_F(DatasetRecovery, WhatCannotHaveHadAnEffectIsRunAgain) {
  Expect(kReads, kLostInFlight, {.succeeds = true, .sent = 2, .reconnects = 1});
  Expect(kWrites, kNeverSent, {.succeeds = true, .sent = 2, .reconnects = 1});
}

TEST_F(DatasetRecovery, AWriteThatMayHaveRunIsNotRepeated) {
  Expect(kWrites, kLostInFlight, {.succeeds = false, .sent = 1, .reconnects = 1});
}

TEST_F(DatasetRecovery, AReconnectThatFailsEndsTheOperation) {
  reconnect_failure = kNeverSent;
  for (const auto* operations : {&kReads, &kWrites}) {
    Expect(*operations, kLostInFlight, {.succeeds = false, .sent = 1, .reconnects = 1, .failure = kNeverSent.what()});
  }
}

TEST_F(DatasetRecovery, GivingUpRaises) {
  reconnect_succeeds = false;
  Expect(kReads, kNeverSent, {.succeeds = false, .sent = 1, .reconnects = 1});
  Expect(kWrites, kNeverSent, {.succeeds = false, .sent = 1, .reconnects = 1});
}

TEST_F(DatasetRecovery, TheSessionCanForbidIt) {
  gf.ReConnectDB = false;
  Expect(kReads, kNeverSent, {.succeeds = false, .sent = 1, .reconnects = 0});
  gf.ReConnectDB = gf.IsService = true;
  Expect(kWrites, kNeverSent, {.succeeds = false, .sent = 1, .reconnects = 0});
}

TEST_F(DatasetRecovery, AServiceReplacesASpentOracleSession) {
  Connect("oracle");
  connection.ProjectName = "site";
  gf.IsService = true;
  const auto x = Dataset(true);
  db.Fail("ledger", SqlError("ORA-00942: table or view does not exist"));
  EXPECT_THROW(OpenRows(*x, "select * from ledger"), Exception);

  db.statements.clear();
  db.Fail("ledger", SqlError("ORA-19011: Character string buffer too small"));
  db.Answer("v$session", MakeResult({{"sid"}, {"serial#"}}, {{"12", "345"}}));
  x->open();
  EXPECT_TRUE(gf.ServiceReconnected);
  EXPECT_FALSE(x->CDS->Active());
  EXPECT_THAT(db.Sql(),
              ElementsAre("select * from ledger",
                          "SELECT s.sid,s.serial# FROM v$session s, v$process p WHERE s.username = 'SITE' AND "
                          "p.addr(+) = s.paddr and status = 'INACTIVE'ORDER BY s.last_call_et",
                          "ALTER SYSTEM KILL SESSION '12,345' IMMEDIATE"));
}

}  // namespace
}  // namespace rvx::test
