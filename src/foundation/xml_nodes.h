#pragma once

// Lookups among the children of an element. Each answers the first match, or an empty handle.

#include <string_view>

#include "platform/xml.h"

namespace rvx {

/// By name, in any case.
XmlNode FindNode(const XmlNode& parent, std::string_view name);
/// By exact name and the value of an attribute that the child must have.
XmlNode SeekNode(const XmlNode& parent, std::string_view name, std::string_view attribute, std::string_view value);
/// By exact name and text.
XmlNode SeekNode(const XmlNode& parent, std::string_view name, std::string_view text);
/// Sets the text of the child of exactly that name, which is appended when missing.
XmlNode writenode(const XmlNode& parent, std::string_view name, std::string_view text);

}  // namespace rvx
