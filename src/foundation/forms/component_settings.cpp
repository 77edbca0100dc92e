#include "foundation/forms/component_settings.h"

#include "platform/error.h"
#include "platform/sql/memory_table.h"

namespace rvx {
namespace {

bool WalkTo(MemoryTable& table, const TField& column, std::string_view name) {
  for (table.First(); !table.Eof(); table.Next()) {
    if (SameText(column.AsString(), name)) return true;
  }
  return false;
}

}  // namespace

bool FindComponent(std::string_view name, MemoryTable& settings) {
  return WalkTo(settings, settings.FieldByName("compname"), name);
}

std::string setColHeadings(std::string_view cName, MemoryTable& fontCDS) {
  return fontCDS.Active() && FindComponent(cName, fontCDS) ? fontCDS.FieldByName("compcaption").AsString() : "";
}

std::string GetDefName(std::string_view cName, MemoryTable& fontCDS) {
  const std::vector<TField>& fields = fontCDS.Fields();
  if (fields.size() < 2) throw Exception("The component settings must be open and have two columns");
  return WalkTo(fontCDS, fields[1], cName) ? fields[0].AsString() : "";
}

bool UserAccess(std::string_view cName, MemoryTable& fontCDS) {
  return SameText(cName, "inbox") || WalkTo(fontCDS, fontCDS.FieldByName("name"), cName);
}

}  // namespace rvx
