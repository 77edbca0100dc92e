#include "platform/strings.h"

#include <gtest/gtest.h>

namespace rvx {
namespace {

TEST(Strings, SplitsAndReplacesAtTheEdges) {
  EXPECT_EQ(Split("~~a~~", "~~"), (StringList{"", "a", ""}));
  EXPECT_EQ(Split("a", ""), StringList{"a"});
  EXPECT_EQ(SplitLines("a\r\n\nb\rc\n"), (StringList{"a", "", "b", "c"}));
  EXPECT_EQ(Join({"", "a", ""}, ","), ",a,");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(Trim("\t é \r\n"), "é");
  EXPECT_EQ(FindText("a FROM b from", " from", 2), 8U);
  EXPECT_EQ(ValueOfName({"skin", "Skin=a=b", "skin=c"}, "SKIN"), "a=b");
}

TEST(Strings, MasksMatchWithoutCase) {
  const struct {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"A.PKT", "*.pkt", true},     {"a.pkt.tmp", "*.pkt", false}, {"a.pkt.pkt", "*.pkt", true}, {"plain", "*.*", true},
      {"é.txt", "?.txt", true},     {"ab.txt", "?.txt", false},    {"abc", "a*b*c*", true},      {"a", "", false},
      {"[a].txt", "[a].txt", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
}

TEST(Strings, PositionsCountCharacters) {
  const std::string text = "aé€😀z";
  EXPECT_EQ(CharCount(text), 5U);
  EXPECT_EQ(CopyChars(text, 2, 3), "é€😀");
  EXPECT_EQ(CopyChars(text, -4, 2), "aé");
  EXPECT_EQ(CopyChars(text, 9, 2), "");
  EXPECT_EQ(CharPos(text, "z"), 5U);
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
  EXPECT_TRUE(IsValidUtf8(text));
}

TEST(Strings, EachByteOfInvalidUtf8IsACharacter) {
  for (const std::string_view text : {"\x80", "\xE2\x82", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(IsValidUtf8(text)) << ToHex(text);
    EXPECT_EQ(CharCount(text), text.size()) << ToHex(text);
  }
}

TEST(Strings, FoldingLowersCapitalsBeyondAscii) {
  EXPECT_EQ(FoldCase("Élan ÄRGER List ΣΟΦΙΑ Дом"), "élan ärger list σοφια дом");
  EXPECT_EQ(FoldCase("élan 😀 1_z"), "élan 😀 1_z");
  EXPECT_EQ(FoldCase("ΣΟΦΊΑΣ"), FoldCase("σοφίας"));
  EXPECT_EQ(FoldCase("A\xC3"
                     "B\xE2\x82"
                     "C"),
            "a\xC3"
            "b\xE2\x82"
            "c");
}

}  // namespace
}  // namespace rvx
