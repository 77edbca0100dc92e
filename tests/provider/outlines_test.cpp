#include "provider/provider_fixture.h"

namespace rvx::test {
namespace {

TEST_F(RecordedProvider, ComponentsAreListedByCategory) {
  gf.RunMode = true;
  provider.state().cache.Store(
      "sale.tstructs", XmlDocument::Parse(R"(<root><dc1 cat="dc"><a2>Lines</a2><a6>True</a6></dc1>)"
                                          R"(<qty cat="field"><a2>Quantity</a2><a3>Numeric</a3></qty></root>)"));
  EXPECT_EQ(provider.GetTStructComp("sale", "").Xml(),
            R"(<root><dc1 cat="dc" grid="True">Lines</dc1><qty cat="field">Quantity</qty></root>)");
  EXPECT_EQ(provider.GetTStructComp("sale", "field").Xml(),
            R"(<root><qty cat="field" ftype="Numeric">Quantity</qty></root>)");
}

}  // namespace
}  // namespace rvx::test
