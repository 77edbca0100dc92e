#pragma once

#include <gmock/gmock.h>

#include <string>

#include "foundation/session.h"
#include "platform/files.h"
#include "support/errors.h"
#include "support/random_bytes.h"
#include "support/temp_folder.h"

namespace rvx::test {

/// A new session in an empty current folder, under the rules of the C locale.
class SessionTest : public testing::Test {
 protected:
  SessionTest() { FormatSettings() = InvariantFormatSettings(); }
  ~SessionTest() override { FormatSettings() = InvariantFormatSettings(); }

  void StartTrace() {
    gf.DoDebug.filename = "trace.txt";
    gf.DoDebug.Qrn_logfname = "log.txt";
    gf.DoDebug.SetActive(true);
  }
  /// Without the empty line that opens it.
  static StringList Trace() { return SplitLines(ReadFile("trace.txt").substr(2)); }
  static StringList Log() { return FileExists("log.txt") ? SplitLines(ReadFile("log.txt")) : StringList(); }

  const int locale_set_ = setenv("LC_ALL", "C", 1);
  WorkingFolder folder;
  TGeneralFunctions gf;
};

}  // namespace rvx::test
