#include "foundation/text.h"

#include <gtest/gtest.h>

#include "foundation/text_checks.h"
#include "platform/error.h"

namespace rvx {
namespace {

TEST(Text, FindsFieldsOfAList) {
  const StringList expected = {"", "a", "", " c", ""};
  for (int position = 0; position <= 4; ++position) {
    EXPECT_EQ(GetNthString("a,, c", position), expected[position]);
    EXPECT_EQ(GetNthString("a~@~@ c", position, "~@"), expected[position]);
  }
  EXPECT_EQ(GetNthString("abc", 1, ""), "");
  EXPECT_EQ(SplitString("a,,b,", ","), (StringList{"a", "", "b"}));
  EXPECT_EQ(SplitString("a§b", "§"), (StringList{"a", "b"}));
  EXPECT_EQ(SplitString("a,,b", ",,"), StringList{"a,,b"});
  EXPECT_EQ(SplitString("", ","), StringList{});
}

TEST(Text, PadsAndCountsByCharacters) {
  EXPECT_EQ(LeftPad("é", 3, '0'), "00é");
  EXPECT_EQ(Pad("\xFF", 2, '.'), "\xFF.");
  EXPECT_EQ(LeftPad("12345", 3, '0'), "12345");
  EXPECT_EQ(Pad("a", -1, '.') + RepeatString("x", -1) + AddString("bc", 2), "abcbc");
  EXPECT_EQ(PosOfLastSeperator("é/é/x", "/"), 4);
  EXPECT_EQ(PosOfLastSeperator("a//b", "//"), 0);
  EXPECT_EQ(CountNumberOfComma("a,,b"), 2);
  EXPECT_EQ(SubStringOccurences("aa", "aAaa", false), 2);
  EXPECT_EQ(SubStringOccurences("aa", "aAaa", true), 1);
  EXPECT_EQ(SubStringOccurences("", "a", true), 0);
}

TEST(Text, ReplaceStrRescansAndAlwaysEnds) {
  EXPECT_EQ(FindAndReplace("aaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceStr("aaa", "aa", "a"), "a");
  EXPECT_EQ(ReplaceStr("((()))x", "()", ""), "x");
  EXPECT_EQ(ReplaceStr("it's", "'", "''"), "it''s");
  EXPECT_EQ(ReplaceStr("aabb", "ab", "bbaa"), "abbaab");
  EXPECT_EQ(ReplaceStr("ab", "", "x"), "ab");
}

TEST(Text, RemovesAndEscapesCharacters) {
  EXPECT_EQ(RemoveSpace(RemoveSlash(RemoveAmpherSand("a&b/c d\te"))), "abcd\te");
  EXPECT_EQ(RemoveExtraSpaces("\t a   b \r\n"), "a b");
  EXPECT_EQ(ReplaceSpecialChars("a-b c_1\té."), "abc_1\t");
  EXPECT_EQ(FormatXmlString("<'&\">"), "<&apos;&amp;&quot;>");
  EXPECT_EQ(RemoveDynamicFilterCBraces("{a}{DynamicFilter x}b{dynamicfilter}c{dynamicfilter"), "{a}bc{dynamicfilter");
}

TEST(Text, ExtractsValues) {
  EXPECT_EQ(getValueBetweenCurlyBraces("a {x} b {y} {z"), "x,y");
  EXPECT_EQ(getValueBetweenCurlyBraces("}{x}}{y}"), "x,,y");
  EXPECT_EQ(GetValueFromStringList(" a = b=c ", "l"), "a");
  EXPECT_EQ(GetValueFromStringList(" a = b=c ", "r"), "b=c");
  EXPECT_EQ(GetValueFromStringList(" a ", "l") + GetValueFromStringList(" b ", "r"), "b");
  EXPECT_EQ(GetFontProps("name=Sans,size= 9,bold=t", "size"), "9");
  EXPECT_EQ(GetFontProps("name=Sans,size=9", "color"), "Sans");
}

TEST(TextChecks, JudgeAddressesAndNames) {
  for (const char* valid : {"A.b@Mail-1.org", "@a.bc"}) EXPECT_TRUE(IsValidEmailid(valid)) << valid;
  for (const char* invalid : {"a.bc", "a@b.c", "a@bcde", "a@.bcd", "a@bcd.", "a@b.cd.e", "a..b@c.de", "a@b@c.de"}) {
    EXPECT_FALSE(IsValidEmailid(invalid)) << invalid;
  }
  const std::pair<const char*, const char*> names[] = {{".a_1", ""},
                                                       {"", ""},
                                                       {"1 a", "Space not allowed."},
                                                       {"1-a", "Special characters not allowed."},
                                                       {"1abcd", "Should not begin with number."},
                                                       {"abcde", "Should not allow more than 4 characters"}};
  for (const auto& [name, objection] : names) EXPECT_EQ(isValidName(name, 4), objection) << name;

  EXPECT_TRUE(AlphaNumericCheck(" A1 "));
  for (const char* text : {"", "12", "ab", "a-1"}) EXPECT_FALSE(AlphaNumericCheck(text)) << text;
}

TEST(TextChecks, MatchMasksWithSets) {
  for (const char* mask : {"*", "P?T*.é", "[a-q]kt[!a-z]*", "*[x1]*é"}) EXPECT_TRUE(CheckMatch(mask, "pkT1.é")) << mask;
  for (const char* mask : {"", "pkt", "[!p]*", "*.??", "[]*"}) EXPECT_FALSE(CheckMatch(mask, "pkT1.é")) << mask;
  EXPECT_THROW(CheckMatch("[a", "a"), EConvertError);
}

TEST(TextChecks, KnowWholeReservedWords) {
  for (const char* word : {"add", "Select", "GetRow", "DATA"}) EXPECT_TRUE(IsKeyword(word)) << word;
  for (const char* word : {"", "sel", "order by", "add;alter"}) EXPECT_FALSE(IsKeyword(word)) << word;
  EXPECT_TRUE(IsSysVar("QRN_Service"));
  EXPECT_FALSE(IsSysVar("wkid"));
  EXPECT_TRUE(IsDefaultFldName("WKID"));
  EXPECT_EQ(GetWFString(GetWFInt("REJECT")), "Rejected");
  EXPECT_EQ(GetWFInt("lost"), -2);
  EXPECT_EQ(GetWFString(6), "");
}

}  // namespace
}  // namespace rvx
