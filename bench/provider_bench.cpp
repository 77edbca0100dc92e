#include <fmt/core.h>

#include "harness.h"
#include "provider/provider.h"
#include "support/site.h"

namespace rvx::bench {
namespace {

/// A definition of `columns` columns, of about 80 bytes each.
XmlDocument Columns(int columns) {
  const XmlDocument definition = XmlDocument::WithRoot("root");
  for (int i = 0; i < columns; ++i) {
    const XmlNode column =
        definition.Root().AddChild(fmt::format("c{}", i), fmt::format("Caption of the column {}", i * i));
    column.SetAttribute("font", "Tahoma,8,ffff,clBlack");
    column.SetAttribute("width", std::to_string(i % 300));
  }
  return definition;
}

void CacheHit(test::Client& client, TQrProvider& provider) {
  provider.SetStructure("iviews", "large", "Large", Columns(1250), false);

  const auto read = [&](bool from_cache) {
    client.gf.RunMode = from_cache;
    for (int i = 0; i < 200; ++i) provider.GetStructure("iviews", "large", "", "");
  };
  client.gf.sql_query.clear();
  read(true);
  if (!client.gf.sql_query.empty()) throw Exception("A cache hit ran " + client.gf.sql_query);
  Compare("200 reads of a 100 KB definition", {"cache hits, no statement", [&] { read(true); }},
          {"from the table", [&] { read(false); }}, 0.5);
}

/// Reads that take the definition from its table each time, as outside the run mode, beside cache hits.
void TableReads(test::Engine engine, std::string_view database) {
  test::Site site(engine);
  test::Client client(site);
  client.gf.AppName = "bench";
  client.gf.exeverno = "10.2.0.1";
  TQrProvider provider(client.dbm());
  struct Case {
    const char* what;
    const char* table;
    int columns, reads;
  };
  for (const Case& test : {Case{"200 reads of a 100 KB view", "iviews", 1250, 200},
                           Case{"200 reads of a 100 KB transaction", "tstructs", 1250, 200},
                           Case{"1,000 reads of a 1 KB view", "iviews", 12, 1000}}) {
    provider.SetStructure(test.table, "read", "Read", Columns(test.columns), false);
    const auto read = [&](bool from_cache) {
      client.gf.RunMode = from_cache;
      for (int i = 0; i < test.reads; ++i) provider.GetStructure(test.table, "read", "", "");
    };
    Compare(fmt::format("{}, {}", test.what, database), {"from the table", [&] { read(false); }},
            {"cache hits", [&] { read(true); }}, 0, 5);
  }
}

void RowsAsXml(TQrProvider& provider) {
  const auto select = [&](int rows) {
    provider.ExecSQL(
        fmt::format(
            "select n, 'Item ' || n as name, n * 1.25 as price, current_date as due from generate_series(1, {}) n",
            rows),
        "", "", true);
  };
  Compare("ExecSQL", {"100,000 rows", [&] { select(100'000); }}, {"10,000 rows", [&] { select(10'000); }}, 12);
}

}  // namespace
}  // namespace rvx::bench

int main() {
  {
    rvx::test::Site site(rvx::test::Engine::Postgres);
    rvx::test::Client client(site);
    rvx::TQrProvider provider(client.dbm());
    rvx::bench::CacheHit(client, provider);
    rvx::bench::RowsAsXml(provider);
  }
  rvx::bench::TableReads(rvx::test::Engine::Postgres, "PostgreSQL");
  rvx::bench::TableReads(rvx::test::Engine::MariaDb, "MariaDB");
  rvx::bench::TableReads(rvx::test::Engine::Sqlite, "SQLite");
}
