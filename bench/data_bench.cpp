#include <fmt/core.h>

#include "harness.h"
#include "support/site.h"

namespace rvx::bench {
namespace {

constexpr int kUpdates = 10'000;
constexpr std::size_t kRows = 200'000;

void CreateEntries(test::TestDatabase& database) {
  database.Run(fmt::format(
      "create table entry (id integer primary key, name varchar(40), amount numeric(12,2), booked timestamp);"
      "insert into entry select n, 'Entry number ' || n, n * 1.25, timestamp '2025-01-01' + n * interval '1 minute' "
      "from generate_series(1, {}) n; vacuum analyze entry",
      kRows));
}

void RowUpdates(test::Site& site, TDBManager& dbm) {
  const auto ours = [&] {
    const auto dataset = dbm.GetXDS();
    for (int id = 1; id <= kUpdates; ++id) {
      dataset->Edit("entry", fmt::format("id = {}", id));
      dataset->Submit("name", fmt::format("Changed {}", id), "c");
      dataset->Submit("amount", std::to_string(id), "n");
      dataset->Post();
    }
  };
  std::string script;
  for (int id = 1; id <= kUpdates; ++id) {
    script += fmt::format("update entry set name='Changed {0}',amount={0}\n where id = {0};\n", id);
  }
  WriteFile("updates.sql", script);
  const auto tidy = [&] { site.database().Run("vacuum entry"); };
  Compare("10,000 row updates", {"Edit, Submit, Post", ours, tidy},
          {"psql", [&] { Psql(site.database(), "updates.sql"); }, tidy}, 1.2, 7);
}

/// Every cell is turned into text, as psql does.
void BufferedRead(test::Site& site, TDBManager& dbm) {
  const std::string select = "select * from entry";
  const auto ours = [&] {
    const auto dataset = dbm.GetXDS();
    dataset->SetBuffered(true);
    TClientDataSet& rows = *dataset->CDS;
    rows.SetCommandText(select);
    dataset->open();
    std::size_t cells = 0;
    for (; !rows.Eof(); rows.Next()) {
      for (const TField& field : rows.Fields()) cells += field.AsString().empty() ? 0 : 1;
    }
    if (cells != kRows * rows.Fields().size()) throw Exception("Not every cell was read");
  };
  WriteFile("select.sql", select);
  Compare("Reading 200,000 rows", {"buffered", ours}, {"psql", [&] { Psql(site.database(), "select.sql"); }}, 2, 5);
}

}  // namespace
}  // namespace rvx::bench

int main() {
  rvx::test::Site site(rvx::test::Engine::Postgres);
  rvx::bench::CreateEntries(site.database());
  rvx::test::Client client(site);
  rvx::bench::RowUpdates(site, client.dbm());
  rvx::bench::BufferedRead(site, client.dbm());
}
