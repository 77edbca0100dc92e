// Keeps docs/expressions.md true.

#include "expr/evaluator_fixture.h"

namespace rvx::test {
namespace {

class Reference : public EvaluatorFixture {
 protected:
  const std::string text = ReadFile(RVX_SOURCE_DIR "/docs/expressions.md");
};

TEST_F(Reference, HasAnExampleOfEveryFunction) {
  for (const BuiltInFunction& function : BuiltInFunctions()) {
    EXPECT_TRUE(Contains(text, "| `" + std::string(function.name) + "(")) << function.name;
  }
}

TEST_F(Reference, ExamplesGiveWhatTheySay) {
  int checked = 0;
  for (const std::string& line : SplitLines(text)) {
    // | `example` | type | `result` |
    const StringList cells = Split(line, "`");
    if (cells.size() < 5 || cells[0] != "| " || !MatchesMask(cells[2], " | ? | ")) continue;
    EXPECT_EQ(ValueOf(cells[1]), cells[3]) << cells[1];
    EXPECT_EQ(eval.ExpressionType, cells[2][3]) << cells[1];
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace rvx::test
