#include "platform/files.h"
#include "provider/provider_fixture.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

class Roles : public ProviderOnServer {};
INSTANTIATE_TEST_SUITE_P(On, Roles, kServers, testing::PrintToStringParamName());

TEST_P(Roles, KeepTheirAccessDefinitionUntilANewOneIsStored) {
  db.Run("create table roles (rolename varchar(50), blobno integer, updatedon varchar(30), roleaccess text);");
  const std::string file = gf.StartPath + "access.xml";
  const std::string rows = "select blobno, length(roleaccess) from roles order by blobno";
  WriteFile(file, std::string(30'005, 'a'));
  provider.SetRoles("roles", file, "clerk's");
  provider.SetRoles("roles", "", "clerk's");
  EXPECT_EQ(db.Rows(rows), (StringList{"1|30000", "2|5"}));

  db.Run("update roles set updatedon = 'before';");
  EXPECT_THROW(provider.SetRoles("roles", file + ".missing", "clerk's"), Exception);
  EXPECT_EQ(db.Rows("select updatedon from roles"), (StringList{"before", "before"}));

  WriteFile(file, "new");
  provider.SetRoles("roles", file, "clerk's");
  EXPECT_EQ(db.Rows(rows), StringList{"1|3"});
  EXPECT_EQ(db.Value("select count(*) from roles where updatedon = 'before'"), "0");
}

TEST_P(Roles, AreGrantedOneByOnePastAFailure) {
  db.Run("insert into qruseraccess values ('clerk', 'sale', 't', 1);");
  gf.userroles = "default,clerk,o'b\\,,after a gap";
  AllOrNothing work(dbm);
  provider.SavetoUserAccess("sale", "t");
  work.Commit();

  EXPECT_EQ(db.Rows("select rname from qruseraccess order by rname"), (StringList{"clerk", "o'b\\"}));
  EXPECT_THAT(
      Trace(),
      HasSubstr(
          "Firing SQL insert into qruseraccess(rname,sname,stype,blobno) values ('clerk','sale','t','1') <error> "));
  EXPECT_THAT(Trace(), HasSubstr(",'sale','t','1') <OK>"));
  EXPECT_THAT(Log(), HasSubstr("\\uQrprovider\\SavetoUserAccess - "));
}

}  // namespace
}  // namespace rvx::test
