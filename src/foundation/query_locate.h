#pragma once

#include <string_view>

#include "platform/sql/memory_table.h"

namespace rvx {

/// Moves to the first row whose column, read as a number, equals `FValue`. Without one the cursor is at the end.
inline bool QueryLocate(MemoryTable& Q, std::string_view FName, double FValue) {
  const TField& field = Q.FieldByName(FName);
  for (Q.First(); !Q.Eof(); Q.Next()) {
    if (field.AsFloat() == FValue) return true;
  }
  return false;
}

}  // namespace rvx
