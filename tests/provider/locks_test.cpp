#include <thread>

#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

/// Two sessions of one database: ann's and bob's.
class Locks : public ProviderOnServer {
 protected:
  Locks() {
    bob_gf.username = "bob";
    gf.Qrn_LockOnRead = bob_gf.Qrn_LockOnRead = true;
  }

  StringList Marks() { return db.Rows("select username, recordid from qrtranscontrol order by username"); }

  Client bob_client{site};
  TGeneralFunctions& bob_gf = bob_client.gf;
  TQrProvider bob{bob_client.dbm()};
};
INSTANTIATE_TEST_SUITE_P(On, Locks, kServers, testing::PrintToStringParamName());

TEST_P(Locks, AStructureHasOneHolderAtATime) {
  EXPECT_FALSE(provider.StructLocked("tsale"));
  EXPECT_FALSE(provider.StructLocked("tstock"));
  EXPECT_TRUE(bob.StructLocked("tsale"));
  EXPECT_TRUE(provider.StructLocked("tsale"));
  EXPECT_THAT(Trace(), HasSubstr("Locking structure sale\r\n"));
  EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\StructLocked - "));

  const std::string longest = "t" + std::string(100, 'x');
  EXPECT_FALSE(provider.StructLocked(longest));
  EXPECT_TRUE(bob.StructLocked(longest));
  provider.UnLockStruct(longest);

  provider.UnLockStruct("tsale");
  EXPECT_FALSE(bob.StructLocked("tsale"));
  provider.UnLockAllStructs(std::to_string(gf.SesCount));
  EXPECT_EQ(db.Rows("select sname, cno from structlock"), StringList{"tsale|" + std::to_string(bob_gf.SesCount)});
}

TEST_P(Locks, NamesThatDifferOnlyInCaseAreOneStructure) {
  const std::string ann_holds = "tSale|" + std::to_string(gf.SesCount);
  EXPECT_FALSE(provider.StructLocked("tSale"));
  EXPECT_TRUE(bob.StructLocked("tsale"));
  EXPECT_TRUE(bob.StructLocked("TSALE"));
  EXPECT_EQ(db.Rows("select sname, cno from structlock"), StringList{ann_holds});

  bob.UnLockStruct("tsale");
  EXPECT_EQ(db.Rows("select sname from structlock"), StringList{});
  EXPECT_FALSE(bob.StructLocked("tsale"));
  EXPECT_TRUE(provider.StructLocked("tSale"));
  bob.UnLockAllStructs(std::to_string(bob_gf.SesCount));

  // A lock that another program took for a name written another way.
  db.Run("insert into structlock(sname, cno, lockedon) values ('tStock', '999', '');");
  EXPECT_TRUE(provider.StructLocked("tstock"));
  EXPECT_EQ(db.Rows("select sname, cno from structlock where cno = '999'"), StringList{"tStock|999"});
  EXPECT_EQ(db.Rows("select count(*) from structlock"), StringList{"1"});
}

TEST_P(Locks, TwoSessionsThatLockOneStructureAtOnceNeverBothHoldIt) {
  for (int round = 0; round < 100; ++round) {
    bool bob_refused = true;
    std::thread other([&] { bob_refused = bob.StructLocked("tsale"); });
    const bool ann_refused = provider.StructLocked("tSale");
    other.join();
    ASSERT_TRUE(ann_refused || bob_refused) << "round " << round;
    provider.UnLockStruct("tsale");
  }
}

TEST_P(Locks, ASessionMarksOneRecordForTheOthersToSee) {
  provider.InsertIntoTransControl("sale", 7);
  provider.InsertIntoTransControl("sale", 1000100000000012);
  EXPECT_EQ(Marks(), StringList{"ann|1000100000000012"});

  EXPECT_FALSE(provider.CheckExistanceInTransControl(1000100000000012, "sale"));
  EXPECT_FALSE(bob.CheckExistanceInTransControl(1000100000000012, "stock"));
  EXPECT_TRUE(bob.CheckExistanceInTransControl(1000100000000012, "sale"));
  EXPECT_TRUE(bob.CheckExistanceInTransControl("1000100000000012", "sale"));
  EXPECT_EQ(bob_gf.RecordLockedBy, "ann");

  bob_gf.username = "PortalUser";
  EXPECT_FALSE(bob.CheckExistanceInTransControl("1000100000000012", "sale"));
  bob_gf.Qrn_LockOnRead = false;
  EXPECT_FALSE(bob.CheckExistanceInTransControl(1000100000000012, "sale"));
}

TEST_P(Locks, EachWayOfDeletingTakesOnlyItsOwnMark) {
  bob.InsertIntoTransControl("sale", 7);
  const std::vector<std::function<void()>> deletions{
      [&] { provider.DeleteTransControl(); }, [&] { provider.DeleteTransControl(7, "sale"); },
      [&] { provider.DeleteTransControl("7", "sale"); }, [&] { provider.DeleteTransControl("ann"); }};
  for (const auto& deletion : deletions) {
    provider.InsertIntoTransControl("sale", 7);
    provider.DeleteTransControl(8, "sale");
    provider.DeleteTransControl("");
    EXPECT_EQ(Marks(), (StringList{"ann|7", "bob|7"}));
    deletion();
    EXPECT_EQ(Marks(), StringList{"bob|7"});
  }

  EXPECT_EQ(ErrorOf([&] { provider.DeleteTransControl("0 or 1=1", "sale"); }), "'0 or 1=1' is not a valid record id");
  EXPECT_THROW(provider.CheckExistanceInTransControl("0 or 1=1", "sale"), Exception);
  EXPECT_EQ(Marks(), StringList{"bob|7"});
}

TEST_P(Locks, TheServiceLogIsWrittenOnRequestAndNeverThrows) {
  provider.SaveToLog("unlogged", "sale", "ok", 1);
  gf.Qrn_Quarnelog = true;
  gf.d_sessionid = "s1";
  provider.SaveToLog("load", "sale", "ok", 12);
  EXPECT_EQ(db.Rows("select sessionid, username, structname, recordid, servicename, serviceresult from quarnelog "
                    "where calledon is not null and timetaken >= 0"),
            StringList{"s1|ann|sale|12|load|ok"});

  db.Run("drop table quarnelog;");
  provider.SaveToLog("load", "sale", "ok", 12);
  EXPECT_THAT(Trace(), HasSubstr("Quarne Log Error msg : "));
}

}  // namespace
}  // namespace rvx::test
