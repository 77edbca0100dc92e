#include "data/dataset/statement_effect.h"

#include <gmock/gmock.h>

namespace rvx::test {
namespace {

struct Case {
  const char* sql;
  SqlSyntax syntax = SqlSyntax::Standard;
};

void Expect(Effect effect, std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(EffectOf(c.sql, c.syntax), effect) << c.sql;
}

TEST(StatementEffect, ASelectOfTheDatabasesOwnHarmlessFunctionsReads) {
  Expect(Effect::Reads,
         {{"select * from ledger"},
          {"/* set */ select 'into' from ledger for update"},
          {"Select COUNT (*), max(a), coalesce(sum(b), 0) from ledger where a in (1, 2) and not exists (select 1)"},
          {"select lower(name), substring(name from 1 for 2), round(cast(qty as numeric(10, 2)), 1) from t"},
          {"select row_number() over (partition by a order by b) from t"},
          {"SELECT GETDATE()as [sdt]", SqlSyntax::Bracketed},
          {"select lval from dual with(nolock)", SqlSyntax::Bracketed},
          {"Select sysdate() as sdt ", SqlSyntax::MySql},
          {"select date_format(d, '%Y'), ifnull(a, 'nextval(s)') from t -- f(1)", SqlSyntax::MySql},
          {"select to_char(now(), 'yyyy'), x::numeric(12,2), pg_sleep(1) from t", SqlSyntax::Postgres},
          {"with recent as (select * from t where d > now()) select count(*) from recent"},
          {"show tables"}});
}

TEST(StatementEffect, ACallOfAnyOtherFunctionOrAWriteDoesNot) {
  Expect(Effect::Writes, {{"select nextval('ledger_seq')", SqlSyntax::Postgres},
                          {"select setval('s', 1), count(*) from t", SqlSyntax::Postgres},
                          {"select nextval(s)", SqlSyntax::MySql},
                          {"select next value for s", SqlSyntax::MySql},
                          {"select s.nextval from dual"},
                          {"select gen_id(g, 1) from rdb$database"},
                          {"select f(i) from t"},
                          {"select count(*), post_entry(a) from t where a > 0"},
                          {"select * from ledger where a = audit (1)"},
                          {"select public.f(1)", SqlSyntax::Postgres},
                          {"select \"f\"(1)", SqlSyntax::Postgres},
                          {"select `f`(1)", SqlSyntax::MySql},
                          {"select get_lock('x', 1)", SqlSyntax::MySql},
                          {"select * from generate_series(1, 3)", SqlSyntax::Postgres},
                          {"select a into b from t"},
                          {"with n as (insert into ledger values (1) returning a) select * from n"},
                          {"with n as (update ledger set a = 1 returning a) select * from n"},
                          {"update ledger set a = a + 1"},
                          {"insert into ledger values (1)"},
                          {"call post()"},
                          {"  "}});
}

}  // namespace
}  // namespace rvx::test
