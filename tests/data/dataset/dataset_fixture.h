#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/connection.h"
#include "data/dataset.h"
#include "foundation/session.h"
#include "platform/sql/sql_connect.h"
#include "support/errors.h"
#include "support/recording_database.h"
#include "support/temp_folder.h"

namespace rvx::test {

/// A session and one connection without a database manager, in a working folder of its own, with tracing on.
class DatasetFixture : public testing::Test {
 protected:
  /// Takes the client stack and the date strings that go with `kind`.
  void Connect(const std::string& kind, const SqlLogin& login = {});
  std::unique_ptr<TXDS> Dataset(bool buffered = false);

  std::string Trace() const;
  std::string Log() const;

  WorkingFolder folder;
  TGeneralFunctions gf;
  TConnection connection;
  int reconnects = 0;
  /// False stands for a user who answers Abort.
  bool reconnect_succeeds = true;
  /// What the reconnect throws, when it is set.
  std::optional<SqlError> reconnect_failure;
};

/// The same over a database that only records.
class RecordedDatasetFixture : private RecordingDatabase, public DatasetFixture {
 protected:
  RecordingDatabase& db = *this;
};

/// Sets the statement of either form of dataset.
void SetStatement(TXDS& x, std::string_view sql);
/// Opens `sql` and answers each row as its columns joined by "|".
StringList OpenRows(TXDS& x, std::string_view sql = {});

}  // namespace rvx::test
