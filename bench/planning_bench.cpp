#include <fmt/core.h>

#include "harness.h"
#include "planning/mrp_run.h"
#include "provider/provider.h"
#include "support/site.h"

namespace rvx::bench {
namespace {

constexpr int kRowsOfATree = 10;

/// Twenty products, whose trees of three levels share fifty components, and demands over a year in no order.
void FillInputs(test::TestDatabase& database, int plan_rows) {
  database.Run(fmt::format(R"(
    truncate itemmaster, stockvalue, schrec, bommaster, bomtree, demand, mrptable;
    insert into itemmaster select n, n % 7, n % 4 * 25 from generate_series(1, 70) n;
    insert into stockvalue select n % 70 + 1, 'p', n from generate_series(1, 700) n;
    insert into schrec select n % 70 + 1, date '2025-01-01' + n % 365, 40, 0 from generate_series(1, 700) n;
    insert into bommaster select n, n from generate_series(1, 20) n;
    insert into bomtree
      select bill * 100 + node, bill, node, case when node = 1 then 1 when node % 3 = 2 then 2 else 3 end,
             case when node = 1 then bill else 21 + (bill * 7 + node) % 50 end, 1 + node % 3, node % 4
      from generate_series(1, 20) bill, generate_series(1, {}) node;
    insert into demand select n % 20 + 1, date '2025-01-01' + n * 37 % 365, n % 9 + 1 from generate_series(1, {}) n;
    analyze;)",
                           kRowsOfATree, plan_rows / kRowsOfATree));
}

std::string InsertsAndUpdates(int rows) {
  std::string sql;
  for (int id = 1; id <= rows; ++id) {
    sql += fmt::format(
        "insert into mrptable (mrptableid, itemid, bomqty, bomtreeid, finalqty, reqdate, plandate, demandqty, mlevel)"
        " values ({}, 21, 2, 102, 0, '2025-03-10', '2025-03-08', 20, 2);\n",
        id);
  }
  for (int id = 1; id <= rows; ++id) {
    sql += fmt::format("update mrptable set finalqty = 25, avlqty = 3, actualqty = 14 where mrptableid = {};\n", id);
  }
  return sql;
}

void Run() {
  test::Site site(test::Engine::Postgres);
  test::Client client(site);
  TQrProvider provider(client.dbm());
  const auto plan = [&](int rows, const std::string& name) {
    const auto work = [&] {
      TMRPRun run(provider);
      run.StartDate = EncodeDate(2025, 1, 1);
      run.EndDate = EncodeDate(2025, 12, 31);
      run.RunMRP();
    };
    return Contender{name, work, [&site, rows] { FillInputs(site.database(), rows); }};
  };
  WriteFile("rows.sql", InsertsAndUpdates(50'000));
  const Contender psql{"psql: insert, then update", [&] { Psql(site.database(), "rows.sql"); },
                       [&] { site.database().Run("truncate mrptable;"); }};

  Compare("Planning run", plan(50'000, "50,000 rows"), plan(5'000, "5,000 rows"), 12, 2);
  Compare("Planning run", plan(50'000, "50,000 rows"), psql, 1, 2);
}

}  // namespace
}  // namespace rvx::bench

int main() { rvx::bench::Run(); }
