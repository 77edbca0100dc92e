#include <fmt/core.h>

#include "harness.h"
#include "provider/provider.h"
#include "support/site.h"

namespace rvx::bench {
namespace {

void CacheHit(test::Client& client, TQrProvider& provider) {
  const XmlDocument definition = XmlDocument::WithRoot("root");
  for (int i = 0; i < 1250; ++i) {
    const XmlNode column =
        definition.Root().AddChild(fmt::format("c{}", i), fmt::format("Caption of the column {}", i * i));
    column.SetAttribute("font", "Tahoma,8,ffff,clBlack");
    column.SetAttribute("width", std::to_string(i % 300));
  }
  provider.SetStructure("iviews", "large", "Large", definition, false);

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
  rvx::test::Site site(rvx::test::Engine::Postgres);
  rvx::test::Client client(site);
  rvx::TQrProvider provider(client.dbm());
  rvx::bench::CacheHit(client, provider);
  rvx::bench::RowsAsXml(provider);
}
