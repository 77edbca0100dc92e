#include "platform/sql/statement_effect.h"

#include <gmock/gmock.h>

#include <string>

#include "platform/sql/sql_scanner.h"
#include "support/misbehaviour.h"

namespace rvx::test {
namespace {

constexpr const char* kKinds[] = {"postgre", "mysql", "mariadb", "ms sql", "access", "oracle"};

struct Case {
  const char* kind;
  const char* sql;
};

void Expect(Effect effect, std::initializer_list<Case> cases) {
  for (const auto& [kind, sql] : cases) EXPECT_EQ(EffectOf(sql, kind), effect) << kind << ": " << sql;
}

void ExpectOfEveryKind(Effect effect, std::initializer_list<const char*> statements) {
  for (const char* kind : kKinds) {
    for (const char* sql : statements) EXPECT_EQ(EffectOf(sql, kind), effect) << kind << ": " << sql;
  }
}

TEST(StatementEffect, ASelectOfTheKindsOwnHarmlessFunctionsReads) {
  ExpectOfEveryKind(Effect::Reads, {"select * from ledger", "/* set */ select 'into' from ledger for update",
                                    "select a from ledger where a in (1, 2) and not exists (select 1);",
                                    "with recent as (select * from t) select count(*) from recent", "show tables"});
  Expect(Effect::Reads,
         {{"postgre", "Select COUNT (*), now(), row_number() over (partition by a order by b) from ledger"},
          {"postgre",
           "select coalesce(a, 0), cast(b as numeric(10, 2)), substring(c from 1 for 2), "
           "trim(both from d), greatest(a, b), extract(year from e) from t"},
          {"PostgreSQL",
           "select x::numeric(12,2), count(*) filter (where a > 0), pg_catalog.pg_sleep(1), "
           "pg_catalog.length(n) from t"},
          {"mysql", "Select sysdate() as sdt, max(a) from t"},
          {"mysql", "select date_format(d, '%Y'), ifnull(a, 'nextval(s)'), initcap from t -- f(1)"},
          {"mysql", "select count(*), cast(a as binary(4)), sleep(1) from t /* f(1) */ /*+ f(1) */"},
          {"mariadb", "select 1 /*!50100 , lower('a') */, concat(a, b) from t"},
          {"ms sql", "SELECT GETDATE()as [sdt]"},
          {"ms sql", "select top (5) len(a), iif(a > 1, 1, 0) from dual with(nolock)"},
          {"access", "select iif(a > 1, 1, 0), nz(b, 0), format(now(), 'yyyy'), mid(c, 1, 2) from t"},
          {"oracle", "select nvl(a, 0), to_char(sysdate, 'yyyy'), initcap(b), decode(a, 1, 'x') from dual"},
          {"oracle", "select a from t minus select cast(a as number(10)) from u"},
          // "$", "#" and "@" belong to a name only where a kind writes them in names.
          {"postgre", "select a$b, 5#(3), a@(b), @(a) from t"},
          {"postgre", "select substring(a for 2), overlay(a placing 'x' from 2 for 1) from t"},
          {"postgre", "select E'it\\'s', x$ -- note\r\nfrom t"},
          {"oracle", "select s.sid, s.serial# from v$session s"},
          {"ms sql", "select @v, #t.a from #t"},
          // Comments nest on MS SQL, and Oracle's q'...' holds its own quotes.
          {"ms sql", "select 1 /* a /* f(1) */ g(1) */ from t"},
          {"oracle", "select q'[a(1)]', nQ'<it's(2)>', q'!c'!', freq'x' from dual"},
          // MySQL and MariaDB end a comment at LF alone.
          {"mariadb", "select 1 as r -- c\r, w(1) as q"},
          {"mariadb", "select 1 as r # c\r, w(1) as q"}});
}

TEST(StatementEffect, ACallOfAnyOtherFunctionOrAWriteDoesNot) {
  ExpectOfEveryKind(Effect::Writes, {"select f(i) from t", "select count(*), post_entry(a) from t where a > 0",
                                     "select * from ledger where a = audit (1)", "select pkg.f(1) from dual",
                                     "select s.nextval from dual", "select next value for s", "select a into b from t",
                                     "with n as (insert into ledger values (1) returning a) select * from n",
                                     "with n as (update ledger set a = 1 returning a) select * from n",
                                     "select 1; truncate t", "select 1; drop table t", "update ledger set a = a + 1",
                                     "insert into ledger values (1)", "call post()", "  ",
                                     // "$" belongs to the name.
                                     "select f$(1)"});
  Expect(Effect::Writes,
         {// On PostgreSQL a user's overload takes every call with arguments that it fits better.
          {"postgre", "select nextval('ledger_seq')"},
          {"postgre", "select setval('s', 1), count(*) from t"},
          {"postgre", "select length(1)"},
          {"postgre", "select lower(name), pg_sleep(1) from t"},
          {"postgre", "select count(a) from t"},
          {"postgre", "select day(1), iif(1)"},
          {"postgre", "select top(1), number(1), nvl(a, 0)"},
          {"postgre", "select public.length(1), pg_catalog.f(1)"},
          {"postgre", "select \"length\"(1)"},
          {"postgre", "select * from generate_series(1, 3)"},
          {"postgre", "select 1; do $$ begin perform f(); end $$"},
          // With commas these are plain calls, which a user's overload may take.
          {"postgre", "select substring(a, 2)"},
          {"postgre", "select overlay(a, 2)"},
          {"postgre", "select substring(a, (select 1 from t))"},
          {"postgre", "select substring(substring(a, 1) from 2)"},
          // A "$" after a name continues it, and a literal may follow a type's name.
          {"postgre", "select f$$a$(1)"},
          {"postgre", "select t$e'\\', w(1) -- '"},
          // The server ends a "--" comment at CR too.
          {"postgre", "select 1 as r -- c\r, w(1) as q"},
          {"ms sql", "select 1 as r -- c\r, w(1) as q"},
          {"oracle", "select 1 as r -- c\r, w(1) as q"},
          // After "--" a control character starts a comment, which hides the quote, and a letter does not.
          {"mariadb", "select 1 as r --\x7f '\n, w(1) -- '"},
          {"mariadb", "select 1 --f(1)"},
          {"mariadb", "select 1 as r --\x01 '\n, w(1) -- '"},
          {"mysql", "select nextval(s)"},
          {"mysql", "select `f`(1)"},
          {"mysql", "select get_lock('x', 1), last_insert_id(5)"},
          {"mysql", "select initcap(v)"},
          {"mariadb", "select split_part(v)"},
          {"mariadb", "select nvl(a, 0)"},
          // Without its parenthesis next to it, the name is that of a user's function.
          {"mysql", "select count (*) from t"},
          {"mariadb", "select 1 /*! , ins(1) */"},
          {"mariadb", "select 1 /*!100000 , ins(1) */"},
          {"mariadb", "select 1 /*M! , ins(1) */"},
          {"mariadb", "select 1 /*M!100000 , ins(1) */"},
          {"ms sql", "select dbo.f(1), [f](1)"},
          {"ms sql", "select f#(1)"},
          {"ms sql", "select f@(1)"},
          {"oracle", "select f#(1) from dual"},
          {"ms sql", "select 1 /* /* */ ' */, w(1) -- '"},
          {"oracle", "select q'[it's]', w(1) from dual -- ]'"},
          {"oracle", "select Nq'{it's}', w(1) from dual -- }'"},
          {"oracle", "select a$q'[', w(1) from dual -- ]'"},
          {"ms sql", "select initcap(a)"},
          {"access", "select nextval(a), split_part(a)"},
          {"oracle", "select iif(a, 1, 0), nz(a) from dual"},
          {"oracle", "select gen_id(g, 1) from rdb$database"},
          // No function of a kind that is not known can be trusted.
          {"sybase", "select lower(a) from t"}});
}

// Inside a read-only transaction the server refuses whatever a call writes, but a write in the text is one to the
// classifier still, and so is a second statement.
TEST(StatementEffect, UnderAReadOnlyGuardOnlyTheTextCanWrite) {
  for (const char* kind : {"postgre", "mysql"}) {
    for (const char* sql :
         {"select f(i), pkg.f(1), \"f\"(1), f$(1) from t", "select count(*), max(id), audit (1) from t",
          "select substring(a, 2), overlay(a, 2) from t"}) {
      EXPECT_EQ(EffectOf(sql, kind, Guard::ReadOnly), Effect::Reads) << kind << ": " << sql;
    }
    for (const char* sql : {"update t set a = f(1)", "select f(1) into x from t", "select f(1); select 2",
                            "select nextval('s')", "select next value for s"}) {
      EXPECT_EQ(EffectOf(sql, kind, Guard::ReadOnly), Effect::Writes) << kind << ": " << sql;
    }
  }
}

// A sanitizer makes each token cost a hundred times as much, and a shorter statement still passes through every step.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kLongStatement = 5 * kMegabyte;
#else
constexpr std::size_t kLongStatement = 100 * kMegabyte;
#endif

TEST(StatementEffect, ALongStatementIsReadInLittleMemory) {
  std::string sql = "select id from ledger where id in (";
  sql.reserve(kLongStatement + 100);
  while (sql.size() < kLongStatement) sql += "1234567, 'a', \"b\", ";
  const std::size_t list_end = sql.size();
  for (const auto& [end, effect] : {std::pair{"0)", Effect::Reads}, {"f(0))", Effect::Writes}}) {
    sql.resize(list_end);
    sql += end;
    for (const char* kind : {"postgre", "mysql"}) {
      ResetPeakMemory();
      EXPECT_EQ(EffectOf(sql, kind), effect) << kind << ": " << end;
      // Keeping a string for each token took 2 GB.
      EXPECT_LT(PeakMemory(), 16 * kMegabyte + kHeldBack) << kind << ": " << end;
    }
  }
  sql += " and a = :v";
  ResetPeakMemory();
  EXPECT_THAT(FindSqlParameters(sql, SqlSyntax::Postgres), testing::SizeIs(1));
  EXPECT_LT(PeakMemory(), 16 * kMegabyte + kHeldBack);
}

}  // namespace
}  // namespace rvx::test
