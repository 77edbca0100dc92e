#include "foundation/filter_conditions.h"

#include <gtest/gtest.h>

namespace rvx {
namespace {

TEST(FilterConditions, AreBuiltFromSentences) {
  const char* cases[][2] = {
      {"q Less Than 5", "q -iif (q  < {5} , {T} , {F})"},
      {"q Less Than or Equal to :max", "q -iif ((q  < max) | (q  = max), {T} , {F})"},
      {"q Not Equal to 3", "q -iif (q  # {3} , {T} , {F})"},
      {"q Between 1, :b", "q -iif (((q  > {1}) | (q  = {1})) & ((q  < { :b}) | (q  = { :b})), {T} , {F})"},
      {"q Between :a,:b", "q -iif (((q  > a) | (q  = a)) & ((q  < b) | (q  = b)), {T} , {F})"},
      {"q Between 1", "q -iif (((q  > {}) | (q  = {})) & ((q  < {}) | (q  = {})), {T} , {F})"},
      {"q Contains :x", "q -iif ({:x} $ q  , {T} , {F})"},
      {"t.q Is Empty", "t-isemptyvalue (t , {})"},
      {"q less than 5", ""}};
  for (const auto& [sentence, test] : cases) EXPECT_EQ(ConvertToExprSet(sentence), test);
}

TEST(FilterConditions, AreBuiltFromPieces) {
  const char* cases[][5] = {
      {"d", "Equal To", "1/4", "iif (f = ctod({1/4}) , {T} , {F})", "(f = ctod({1/4}))"},
      {"n", "greater than or equal to", "5", "iif ((f > 5) | (f = 5), {T} , {F})", "((f > 5) | (f = 5))"},
      {"c", "greater than", "a", "iif (f > {a} , {T} , {F})", "(f > {a})"},
      {"d", "less_than", ":v", "iif (f < v , {T} , {F})", ""},
      {"c", "between", "A", "iif (((f > A) | (f = A)) & ((f < hi) | (f = hi)), {T} , {F})",
       "(((f > A) | (f = A)) & ((f < hi) | (f = hi)))"},
      {"n", "containing", ":v", "iif ({:v} $ f , {T} , {F})", "({:v} $ f)"},
      {"n", "isempty", "", "isemptyvalue (f , {n})", "isemptyvalue (f , {n})"},
      {"c", "like", "a", "", ""}};
  for (const auto& [type, op, value, test, condition] : cases) {
    EXPECT_EQ(ConvertToExpr("f", type, op, value, ":hi"), test);
    EXPECT_EQ(GetCondStr("f", type, op, value, ":hi"), condition);
  }
}

}  // namespace
}  // namespace rvx
