#pragma once

// Lookups in a table of component settings. Names match in any case, and the table stays where the search stopped.

#include <string>
#include <string_view>

namespace rvx {

class MemoryTable;

/// Moves to the row whose "compname" is `name` and answers whether there is one.
bool FindComponent(std::string_view name, MemoryTable& settings);
/// The component's "compcaption"; empty when it is not listed or the table is closed.
std::string setColHeadings(std::string_view cName, MemoryTable& fontCDS);
/// The first field of the row whose second field is `cName`.
std::string GetDefName(std::string_view cName, MemoryTable& fontCDS);
/// Whether the column "name" lists `cName`. The inbox is open to everybody.
bool UserAccess(std::string_view cName, MemoryTable& fontCDS);

}  // namespace rvx
