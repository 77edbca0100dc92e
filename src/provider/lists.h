#pragma once

// Lists are documents whose root has an element for each entry, named after it.

#include <string_view>

#include "platform/xml.h"

namespace rvx {

class TXDS;

inline XmlDocument BareRoot() { return XmlDocument::WithRoot("root"); }

/// Runs `sql` and adds an entry for each row: named by its column `name`, with the text of `text_column` unless that
/// is empty. Closes `dataset`.
void AddEntries(const XmlNode& parent, TXDS& dataset, std::string_view sql, std::string_view text_column);
/// Appends the entries of `other` whose names `list` lacks. A document without a root takes and gives nothing.
void AddMissingEntries(const XmlDocument& list, const XmlDocument& other);

}  // namespace rvx
