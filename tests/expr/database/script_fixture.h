#pragma once

#include <gmock/gmock.h>

#include "expr/evaluator.h"
#include "provider/provider.h"
#include "support/errors.h"
#include "support/recording_dialogs.h"
#include "support/site.h"

namespace rvx::test {

/// An evaluator on a real database.
class ScriptFixture : public testing::TestWithParam<Engine> {
 protected:
  /// Runs the lines as a script, and answers what they leave in the variable "result".
  std::string Script(std::string_view lines) {
    eval.EvalExps(SplitLines(lines));
    return eval.GetVarValue("result");
  }

  std::string ValueOf(const std::string& expression) {
    return eval.Evaluate(expression) ? eval.Value : "failed: " + eval.ErrorMsg;
  }

  /// Calls a function with arguments that a literal could not hold.
  std::string Call(std::string_view function, const TParamArray& arguments) {
    return eval.CallFunction(function, arguments);
  }

  RecordingDialogs dialogs;
  Site site{GetParam()};
  TestDatabase& database = site.database();
  Client client{site};
  TQrProvider provider{client.dbm()};
  TEVAL eval{provider};
};

inline auto Servers() { return testing::Values(Engine::Postgres, Engine::MariaDb); }

}  // namespace rvx::test
