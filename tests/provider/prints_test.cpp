#include <algorithm>

#include "provider/provider_fixture.h"
#include "support/errors.h"

namespace rvx::test {
namespace {

using testing::HasSubstr;

XmlDocument Properties(const std::string& filename, const std::string& body = "") {
  XmlDocument properties = XmlDocument::WithRoot("root");
  properties.Root().SetAttribute("filename", filename);
  properties.Root().AddChild("body", body);
  return properties;
}

class Prints : public ProviderOnServer {};
INSTANTIATE_TEST_SUITE_P(On, Prints, kServers, testing::PrintToStringParamName());

TEST_P(Prints, ATemplateComesBackWithItsDefinitionAndSurvivesAFailedStore) {
  const fs::path file = InSite("docs/bill.rtf");
  WriteFile(file, Noise(1));
  provider.SetPrintTemplate("bill", "tsale", "rtf", Properties("c:\\forms\\bill.rtf", "old"));
  DeleteFile(file);
  EXPECT_THROW(provider.SetPrintTemplate("bill", "tsale", "doc", Properties("bill.rtf", "new")), Exception);

  EXPECT_EQ(provider.GetStructure("printprops", "bill", "", "").Root().Child("body").Text(), "old");
  EXPECT_TRUE(ReadFile(file) == Noise(1));
  EXPECT_EQ(db.Rows("select distinct printdoctype from prints"), StringList{"RTF"});
  EXPECT_THROW(provider.GetPrintTemplate("printprops", "bill", "../bill.rtf"), Exception);

  EXPECT_TRUE(provider.CheckPrinForms("SALE"));
  provider.DeletePrintForm("printprops", "bill");
  EXPECT_EQ(db.Rows("select name from prints union select name from printprops"), StringList{});
}

TEST_P(Prints, FormsWhoseNamesDifferOnlyInCaseKeepTheirOwnTemplates) {
  const auto save = [&](const std::string& name, unsigned seed) {
    const fs::path file = InSite("docs/" + name + ".rtf");
    WriteFile(file, Noise(seed));
    provider.SetPrintTemplate(name, "tsale", "rtf", Properties(name + ".rtf"));
    DeleteFile(file);
  };
  const auto fetched = [&](const std::string& name) {
    const fs::path file = InSite("docs/fetched.rtf");
    DeleteFile(file);
    provider.GetPrintTemplate("printprops", name, "fetched.rtf");
    return ReadFile(file);
  };
  // As a save before names kept their case left it: one form, found in any case.
  save("Inv", 1);
  EXPECT_TRUE(fetched("INV") == Noise(1));

  save("inv", 2);
  EXPECT_TRUE(fetched("Inv") == Noise(1));
  EXPECT_TRUE(fetched("inv") == Noise(2));
  EXPECT_EQ(ErrorOf([&] { fetched("INV"); }), "The print form INV is ambiguous: Inv, inv match it without case");
  EXPECT_EQ(provider.GetPrintForms("tsale").Root().Children().size(), 2U);
  save("inv", 3);
  EXPECT_TRUE(fetched("Inv") == Noise(1));
  EXPECT_TRUE(fetched("inv") == Noise(3));

  provider.DeletePrintForm("printprops", "inv");
  EXPECT_EQ(db.Rows("select distinct name from prints"), StringList{"Inv"});
  EXPECT_TRUE(fetched("inv") == Noise(1));
}

TEST_P(Prints, AnImportTakesOnlyFilesWithADollarInTheirName) {
  provider.bImportPrintDoc = true;
  for (const std::string name : {"t12$inv", "plain"}) {
    WriteFile(InSite(name + ".rtf"), name);
    provider.SetPrintTemplate(name, "tsale", "rtf", Properties(InSite(name + ".rtf")));
  }
  EXPECT_EQ(db.Rows("select template from prints"), StringList{"t12$inv"});
  EXPECT_EQ(provider.GetStructure("printprops", "t12$inv", "", "").Root().Attribute("filename"), "inv");
}

TEST_P(Prints, PdfFormsAreListedAndTheirPicturesStored) {
  db.Run(
      "insert into pdfprops (transid, name, caption) values ('Sale', 'f1', 'Bill'), ('sale', 'f1', 'Copy'), ('buy', "
      "'f2', 'Order');");
  EXPECT_EQ(provider.GetPDFs("SALE").Xml(), "<root><f1>Bill</f1></root>");
  // Another form, whatever the database makes of case.
  db.Run("insert into pdfprops (transid, name, caption) values ('SALE', 'F1', 'bill');");
  StringList forms;
  for (const XmlNode& form : provider.GetPDFs("sale").Root().Children()) forms.push_back(form.Xml());
  std::sort(forms.begin(), forms.end());
  EXPECT_EQ(forms, (StringList{"<F1>bill</F1>", "<f1>Bill</f1>"}));
  EXPECT_EQ(provider.FindPrintSourceFormat("SALE", "BILL", true), "pdf");
  EXPECT_EQ(provider.FindPrintSourceFormat("sale", "Order", true), "");

  const fs::path file = InSite("logo.png");
  for (const unsigned seed : {1, 2}) {
    WriteFile(file, Noise(seed));
    provider.SavePDFImages("Logo", "f1", file);
    EXPECT_FALSE(FileExists(file));
  }
  dbm.ReadBlob("img", "pdfimage", "name = 'Logo'", file);
  EXPECT_TRUE(ReadFile(file) == Noise(2));
}

TEST_P(Prints, FastReportsAreNamedByTheirOutput) {
  db.Run(
      "insert into qrfastlink values ('sale', 'Sales', 'MSWord'), ('sale', 'Sales', ''), ('SALE', 'Stock', 'xls');"
      "insert into quarnereports values ('Bill');");
  EXPECT_EQ(provider.GetFastReports("Sale").Xml(),
            "<root><Sales.pdf>Sales</Sales.pdf><Sales.doc>Sales</Sales.doc><Stock.xls>Stock</Stock.xls></root>");
  EXPECT_TRUE(provider.CheckFastReport("'XLS','csv'", "sale"));
  EXPECT_FALSE(provider.CheckFastReport("'csv'", "sale"));
  EXPECT_EQ(provider.FindPrintSourceFormat("", "inv.fr3,bill.a.fr3", false), "qrfast");
  EXPECT_EQ(provider.GetFastReportFileExt("sale", "stock.fr3"), ".xls");
  EXPECT_EQ(provider.GetFastReportFileExt("sale", "unlisted"), ".pdf");

  db.Run("drop table qrfastlink;");
  EXPECT_EQ(provider.GetFastReportFileExt("sale", "stock.fr3"), "");
  db.Run("create table qrfastlink (transid varchar(9));");
  EXPECT_EQ(provider.GetFastReportFileExt("sale", "stock.fr3"), "");
  EXPECT_THAT(Trace(), HasSubstr("Error while executing GetFastReportFileExt : "));
}

TEST_F(RecordedProvider, OnlyADatabaseErrorOfAFastReportsExtensionIsCaught) {
  database.Answer("select output from qrfastlink",
                  [](const RecordedStatement&) -> SqlResult { throw Exception("out of memory"); });
  EXPECT_EQ(ErrorOf([&] { provider.GetFastReportFileExt("sale", "stock.fr3"); }), "out of memory");
}

}  // namespace
}  // namespace rvx::test
