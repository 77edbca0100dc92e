#include "expr/evaluator_fixture.h"
#include "foundation/cipher.h"

namespace rvx::test {
namespace {

using TextFunctions = EvaluatorFixture;

TEST_F(TextFunctions, Results) {
  ExpectResults({
      {"IsEmpty({ NULL })", "T", 'c'},
      {"IsEmpty(0)", "F"},
      {"IsEmptyValue({  /  /    }, {D})", "T", 'c'},
      {"IsEmptyValue({  /  /    }, {c})", "F"},
      {"Upper({aé1})", "Aé1", 'c'},
      {"Lower({AÉ1})", "aÉ1", 'c'},
      {"Stuff({äbcd}, {XY}, 3)", "äbXYcd", 'n'},
      {"Stuff({abcd}, {XY}, -1)", "XYabcd"},
      {"Stuff({abcd}, {XY}, 5)", ""},
      {"Stuff({abcd}, {}, 2)", ""},
      {"IIF({abc}, {then}, {else})", "then", 'v'},
      {"IIF({}, {then}, {else})", "then"},
      {"IIF(1 > 2, {then}, {else})", "else"},
      {"SubStr({äbcdef}, 0, 2)", "äb", 'c'},
      {"SubStr({abcdef}, 5, 2147483647)", "ef"},
      {"SubStr({abcdef}, 2, -1)", ""},
      {"SubStr({Null}, 1, 2)", ""},
      {"GetLength({größe})", "5", 'n'},
      {"Trim({\t a b })", "a b", 's'},
      {"trimspace({ a b\tc })", "ab\tc", 's'},
      {"extractnum({Rate: -12.50 per 3 units})", "-12.50", 's'},
      {"extractnum({12,345})", "12"},
      {"extractnum({none})", ""},
      {"findandreplace({aAa}, {a}, {aa})", "aaAaa", 's'},
      {"findandreplace({abc}, {}, {x})", "abc"},
      {"buildtreelink()", "", 's'},
      {"convertmd5({abc})", "900150983cd24fb0d6963f7d28e17f72", 's'},
  });
  ExpectFailures({{"SubStr({abc}, 1.5)", "'1.5' is not a valid integer value"}});
  EXPECT_NE(ValueOf("nowstring()"), ValueOf("nowstring()"));
  EXPECT_EQ(TEVAL::Lpad("ä", 3, 0) + TEVAL::Rpad("b", 2, '.') + TEVAL::Lpad("long", 2, '.'), "  äb.long");
}

TEST_F(TextFunctions, TheDispatcherIgnoresCaseAndTheEmptyMarker) {
  EXPECT_EQ(eval.CallFunction("ISEMPTY", {"~e~"}), "T");
  EXPECT_EQ(eval.CallFunction("nosuchfunction", {"x"}), "");
}

TEST_F(TextFunctions, TheCipherKeyIsASettingWithADefault) {
  eval.RegisterVar("acct", 'c', " 12-34 ");
  const std::string stored = EncryptText(" 12-34 ", "5E0F93C1A8B6D2E4");
  ExpectResults({{"encryptstr({:acct})", stored, 's'}, {"decryptstr({" + stored + "})", "12-34", 's'}});
  ExpectFailures({{"decryptstr({01000000AB})", "Invalid buffer size for decryption"}});

  gf.LocalProps = XmlDocument::Parse("<root><cipherkey>our own key</cipherkey></root>").Root();
  ExpectResults({{"encryptstr({x})", EncryptText("x", "our own key")}, {"decryptstr(encryptstr({x}))", "x"}});
}

}  // namespace
}  // namespace rvx::test
