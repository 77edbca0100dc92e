#pragma once

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>

#include "expr/evaluator.h"
#include "foundation/session.h"
#include "platform/files.h"
#include "support/errors.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

namespace rvx::test {

struct Result {
  std::string expression;
  std::string value;
  /// Not checked when 0.
  char type = 0;
  /// The routine that logs a failure on the way; empty when nothing is logged.
  std::string logged_by;
};

struct Failure {
  std::string expression;
  std::string message;
};

/// An evaluator without a database, under the C locale's rules. Each case runs both directly and prepared.
class EvaluatorFixture : public testing::Test {
 protected:
  EvaluatorFixture() {
    gf.DoDebug.Qrn_logfname = folder / "log.txt";
    gf.DoDebug.filename = folder / "trace.txt";
  }

  void ExpectResults(std::initializer_list<Result> cases) {
    for (const Result& each : cases) {
      SCOPED_TRACE(each.expression.substr(0, 200));
      EXPECT_TRUE(eval.Evaluate(each.expression)) << eval.ErrorMsg;
      ExpectOutcome(each);
      EXPECT_TRUE(eval.EvalPrepared(eval.Prepare(each.expression)));
      ExpectOutcome(each);
    }
  }

  void ExpectFailures(std::initializer_list<Failure> cases) {
    for (const Failure& each : cases) {
      SCOPED_TRACE(each.expression.substr(0, 200));
      EXPECT_FALSE(eval.Evaluate(each.expression));
      EXPECT_EQ(eval.ErrorMsg, each.message);
      EXPECT_EQ(eval.Value, "");
      const int handle = eval.Prepare(each.expression);
      EXPECT_EQ(ErrorOf([&] { eval.EvalPrepared(handle); }), each.message);
      EXPECT_EQ(ValueOf("Upper({a}) + {b}"), "Ab");
    }
  }

  std::string ValueOf(const std::string& expression) {
    return eval.Evaluate(expression) ? eval.Value : "failed: " + eval.ErrorMsg;
  }

  /// What was logged since the last call.
  std::string TakeLog() { return Take(gf.DoDebug.Qrn_logfname); }
  /// The lines traced since the last call.
  StringList TakeTrace() { return SplitLines(Take(gf.DoDebug.filename)); }

  void StartTracing() {
    gf.DoDebug.SetActive(true);
    TakeTrace();
  }

  void UseDecimalComma() {
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    gf.LocDecimalSeparator = ",";
    gf.LocThousandSeparator = ".";
  }

 private:
  struct DefaultFormats {
    DefaultFormats() { FormatSettings() = {}; }
    ~DefaultFormats() { FormatSettings() = LocaleFormatSettings(); }
  };

  struct Session : TGeneralFunctions {
    Session() { static_cast<SessionFormats&>(*this) = {.ShortDateFormat = {}}; }
  };

  void ExpectOutcome(const Result& expected) {
    EXPECT_EQ(eval.Value, expected.value);
    EXPECT_EQ(eval.ExpressionType, expected.type == 0 ? eval.ExpressionType : expected.type);
    if (expected.logged_by.empty()) {
      EXPECT_EQ(TakeLog(), "");
    } else {
      EXPECT_THAT(TakeLog(), testing::StartsWith("\\uParse\\" + expected.logged_by + " - "));
    }
  }

  static std::string Take(const fs::path& file) {
    std::string content = FileExists(file) ? ReadFile(file) : "";
    DeleteFile(file);
    return content;
  }

  DefaultFormats formats_;

 protected:
  TempFolder folder;
  RecordingDialogs dialogs;
  Session gf;
  TEVAL eval{gf};
};

}  // namespace rvx::test
