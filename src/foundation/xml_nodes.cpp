#include "foundation/xml_nodes.h"

#include "platform/strings.h"

namespace rvx {
namespace {

template <typename Predicate>
XmlNode FirstChildThat(const XmlNode& parent, Predicate matches) {
  for (const XmlNode& child : parent.Children()) {
    if (matches(child)) return child;
  }
  return {};
}

}  // namespace

XmlNode FindNode(const XmlNode& parent, std::string_view name) {
  return FirstChildThat(parent, [&](const XmlNode& child) { return SameText(child.Name(), name); });
}

XmlNode SeekNode(const XmlNode& parent, std::string_view name, std::string_view attribute, std::string_view value) {
  return FirstChildThat(parent, [&](const XmlNode& child) {
    return child.Name() == name && child.HasAttribute(attribute) && child.Attribute(attribute) == value;
  });
}

XmlNode SeekNode(const XmlNode& parent, std::string_view name, std::string_view text) {
  return FirstChildThat(parent, [&](const XmlNode& child) { return child.Name() == name && child.Text() == text; });
}

XmlNode writenode(const XmlNode& parent, std::string_view name, std::string_view text) {
  XmlNode child = parent.Child(name);
  if (!child) child = parent.AddChild(name);
  child.SetText(text);
  return child;
}

}  // namespace rvx
