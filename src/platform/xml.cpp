#include "platform/xml.h"

#include <fmt/core.h>

#include <algorithm>
#include <pugixml.hpp>

#include "platform/files.h"
#include "platform/strings.h"

namespace rvx {
namespace {

// Line ends and blank values are data, so a text comes back as it was stored. Parsing as a fragment keeps what
// stands beside the root, where it can be refused.
constexpr unsigned kParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata_single | pugi::parse_fragment) & ~pugi::parse_eol;

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

bool IsText(pugi::xml_node node) { return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata; }

std::string CheckedName(std::string_view name) {
  const auto may_start = [](char c) { return IsLetter(c) || c == '_' || c == ':' || (c & 0x80) != 0; };
  const auto may_follow = [&](char c) { return may_start(c) || IsDigit(c) || c == '-' || c == '.'; };
  if (name.empty() || !may_start(name.front()) || !std::ranges::all_of(name, may_follow)) {
    throw EXmlError(fmt::format("'{}' is not a valid XML name", name));
  }
  return std::string(name);
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name) {
  return node.find_attribute([name](pugi::xml_attribute attribute) { return attribute.name() == name; });
}

std::string Printed(pugi::xml_node node, unsigned format) {
  struct Writer : pugi::xml_writer {
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
  } writer;
  node.print(writer, "  ", format, pugi::encoding_utf8);
  return std::move(writer.text);
}

std::shared_ptr<pugi::xml_document> Parsed(std::string_view text, pugi::xml_encoding encoding,
                                           std::string_view source) {
  auto document = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result result = document->load_buffer(text.data(), text.size(), kParseOptions, encoding);
  if (!result) {
    const auto line = std::ranges::count(text.substr(0, result.offset), '\n') + 1;
    throw EXmlError(fmt::format("Malformed XML{}, line {}: {}", source, line, result.description()));
  }
  if (std::count_if(document->begin(), document->end(), IsElement) != 1 || document->find_child(IsText)) {
    throw EXmlError(fmt::format("Malformed XML{}: A document must consist of one top level element", source));
  }
  // Whatever it was, the document is UTF-8 from here on.
  if (const pugi::xml_node first = document->first_child(); first.type() == pugi::node_declaration) {
    pugi::xml_attribute declared = first.attribute("encoding");
    if (!SameText(declared.value(), "utf-8")) declared.set_value("UTF-8");
  }
  return document;
}

}  // namespace

pugi::xml_node_struct* XmlNode::Writable() const {
  if (node_ == nullptr) throw EXmlError("The XML element does not exist");
  return node_;
}

std::string XmlNode::Name() const { return pugi::xml_node(node_).name(); }

std::string XmlNode::Text() const {
  std::string text;
  for (const pugi::xml_node child : pugi::xml_node(node_)) {
    if (IsText(child)) text += child.value();
  }
  return text;
}

void XmlNode::SetText(std::string_view text) const {
  pugi::xml_node node(Writable());
  while (const pugi::xml_node old = node.find_child(IsText)) node.remove_child(old);
  if (!text.empty()) node.prepend_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

bool XmlNode::HasAttribute(std::string_view name) const { return !FindAttribute(pugi::xml_node(node_), name).empty(); }

std::string XmlNode::Attribute(std::string_view name) const {
  return FindAttribute(pugi::xml_node(node_), name).value();
}

std::vector<std::pair<std::string, std::string>> XmlNode::Attributes() const {
  std::vector<std::pair<std::string, std::string>> attributes;
  for (const pugi::xml_attribute attribute : pugi::xml_node(node_).attributes()) {
    attributes.emplace_back(attribute.name(), attribute.value());
  }
  return attributes;
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value) const {
  pugi::xml_node node(Writable());
  pugi::xml_attribute attribute = FindAttribute(node, name);
  if (!attribute) attribute = node.append_attribute(CheckedName(name).c_str());
  attribute.set_value(value.data(), value.size());
}

void XmlNode::RemoveAttribute(std::string_view name) const {
  pugi::xml_node node(Writable());
  node.remove_attribute(FindAttribute(node, name));
}

std::vector<XmlNode> XmlNode::Children() const {
  std::vector<XmlNode> children;
  for (const pugi::xml_node child : pugi::xml_node(node_)) {
    if (IsElement(child)) children.push_back({document_, child.internal_object()});
  }
  return children;
}

XmlNode XmlNode::FirstChild() const {
  return {document_, pugi::xml_node(node_).find_child(IsElement).internal_object()};
}

XmlNode XmlNode::Child(std::string_view name) const {
  const auto is_wanted = [name](pugi::xml_node child) {
    const std::string_view full = child.name();
    return IsElement(child) && (full == name || full.substr(full.find(':') + 1) == name);
  };
  return {document_, pugi::xml_node(node_).find_child(is_wanted).internal_object()};
}

XmlNode XmlNode::AddChild(std::string_view name, std::string_view text) const {
  XmlNode child(document_, pugi::xml_node(Writable()).append_child(CheckedName(name).c_str()).internal_object());
  child.SetText(text);
  return child;
}

XmlNode XmlNode::AddCopy(const XmlNode& source) const {
  return {document_, pugi::xml_node(Writable()).append_copy(pugi::xml_node(source.node_)).internal_object()};
}

std::string XmlNode::Xml() const { return Printed(pugi::xml_node(node_), pugi::format_raw); }

XmlDocument XmlDocument::WithoutRoot() {
  XmlDocument result;
  result.document_ = std::make_shared<pugi::xml_document>();
  return result;
}

XmlDocument XmlDocument::WithRoot(std::string_view name) {
  XmlDocument result = WithoutRoot();
  result.document_->append_child(CheckedName(name).c_str());
  return result;
}

XmlDocument XmlDocument::Parse(std::string_view text) {
  XmlDocument result;
  result.document_ = Parsed(text, pugi::encoding_utf8, "");
  return result;
}

XmlDocument XmlDocument::Load(const std::filesystem::path& file) {
  XmlDocument result;
  result.document_ = Parsed(ReadFile(file), pugi::encoding_auto, " in " + file.string());
  return result;
}

XmlNode XmlDocument::Root() const {
  return document_ ? XmlNode(document_, document_->document_element().internal_object()) : XmlNode();
}

std::string XmlDocument::Xml() const { return document_ ? Printed(*document_, pugi::format_raw) : ""; }

void XmlDocument::Save(const std::filesystem::path& file) const {
  if (!document_) throw EXmlError("There is no XML document to save as " + file.string());
  WriteFileAtomically(file, Printed(*document_, pugi::format_indent));
}

}  // namespace rvx
