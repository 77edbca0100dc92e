#include "platform/xml.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "support/errors.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

using testing::HasSubstr;

TEST(Xml, TextsSurviveSavingAndLoading) {
  const test::TempFolder folder;
  for (const char* text : {"", "  ", " a<b & 'c' \"é\" ", "one\r\ntwo\n"}) {
    const XmlDocument document = XmlDocument::WithRoot("root");
    document.Root().AddChild("value", text).SetAttribute("copy", text);
    document.Save(folder / "a.xml");
    const XmlNode value = XmlDocument::Load(folder / "a.xml").Root().Child("value");
    EXPECT_EQ(value.Text(), text);
    EXPECT_EQ(value.Attribute("copy"), text);
  }
}

TEST(Xml, EditingKeepsCommentsAndConvertsTheEncoding) {
  const test::TempFolder folder;
  WriteFile(folder / "a.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><r><!--c--><n:a>\xE9</n:a><b>1</b></r>");
  const XmlDocument document = XmlDocument::Load(folder / "a.xml");
  document.Root().Child("b").SetText("2");
  EXPECT_EQ(document.Root().Child("a"), document.Root().FirstChild());
  EXPECT_FALSE(document.Root().Child("B"));
  EXPECT_EQ(document.Xml(), R"(<?xml version="1.0" encoding="UTF-8"?><r><!--c--><n:a>é</n:a><b>2</b></r>)");
}

TEST(Xml, RefusesWhatIsNotWellFormed) {
  for (const char* text : {"", "text", "<a>", "<a></b>", "<a/><b/>", "<a/>text", "<a b=c/>"}) {
    EXPECT_THAT(test::ErrorOf([&] { XmlDocument::Parse(text); }), HasSubstr("Malformed XML")) << text;
  }
  const XmlNode root = XmlDocument::Parse("\xEF\xBB\xBF<a/>\n").Root();
  EXPECT_EQ(test::ErrorOf([&] { root.AddChild("count(*)"); }), "'count(*)' is not a valid XML name");
  EXPECT_THROW(root.Child("missing").SetText("x"), EXmlError);
}

}  // namespace
}  // namespace rvx
