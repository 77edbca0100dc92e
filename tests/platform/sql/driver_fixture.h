#pragma once

#include <gmock/gmock.h>

#include <functional>

#include "support/database.h"

namespace rvx::test {

/// The SqlError that `action` throws; one that reads "(no error)" when there is none.
inline SqlError SqlErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const SqlError& error) {
    return error;
  }
  return SqlError("(no error)");
}

/// A connection to a database with the table `item`.
class DriverFixture : public testing::TestWithParam<Engine> {
 protected:
  DriverFixture() { database.Run("create table item (id integer primary key, name varchar(40))"); }

  SqlResult Insert(int id, const std::string& name = "x") {
    return driver->Execute("insert into item values (:id, :name)", {{SqlValue::Number(id), SqlValue::Text(name)}});
  }
  /// As another connection sees them.
  std::string StoredIds() { return Join(database.Rows("select id from item order by id"), ","); }

  TestDatabase database{GetParam()};
  std::unique_ptr<SqlDriver> driver = database.Connect();
};

}  // namespace rvx::test
