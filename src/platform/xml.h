#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace rvx {

/// Malformed XML, a name that XML does not allow, or a write to a node that does not exist.
class EXmlError : public Exception {
 public:
  using Exception::Exception;
};

/// A handle to an element, which keeps its document alive. Copies refer to the same element.
/// An empty handle stands for "no node": it reads as an element without content, and writing to it throws.
class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const XmlNode& other) const { return node_ == other.node_; }

  std::string Name() const;
  /// The element's own text and CDATA, without that of its children.
  std::string Text() const;
  void SetText(std::string_view text) const;

  bool HasAttribute(std::string_view name) const;
  /// Empty when the attribute is missing.
  std::string Attribute(std::string_view name) const;
  std::vector<std::pair<std::string, std::string>> Attributes() const;
  void SetAttribute(std::string_view name, std::string_view value) const;
  /// Nothing happens when the attribute is missing.
  void RemoveAttribute(std::string_view name) const;

  /// The child elements, in order.
  std::vector<XmlNode> Children() const;
  XmlNode FirstChild() const;
  /// The first child with exactly that name or local name.
  XmlNode Child(std::string_view name) const;
  XmlNode AddChild(std::string_view name, std::string_view text = {}) const;
  /// Appends a deep copy of an element of any document.
  XmlNode AddCopy(const XmlNode& source) const;

  /// The element and its content as text, without indentation.
  std::string Xml() const;

 private:
  friend class XmlDocument;
  XmlNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node)
      : document_(std::move(document)), node_(node) {}
  pugi::xml_node_struct* Writable() const;

  std::shared_ptr<pugi::xml_document> document_;
  pugi::xml_node_struct* node_ = nullptr;
};

/// A handle to a document. Copies refer to the same document; a default one stands for "no document".
class XmlDocument {
 public:
  XmlDocument() = default;
  /// A document of one empty element.
  static XmlDocument WithRoot(std::string_view name);
  /// A document that has no element at all.
  static XmlDocument WithoutRoot();
  /// Parses UTF-8 text, whatever encoding its declaration names.
  static XmlDocument Parse(std::string_view text);
  /// Reads a file in the encoding that it announces. A failure names the file.
  static XmlDocument Load(const std::filesystem::path& file);

  explicit operator bool() const { return document_ != nullptr; }
  XmlNode Root() const;

  /// The whole document as UTF-8 text, with its declaration and comments and without indentation.
  std::string Xml() const;
  /// Replaces `file` atomically with the indented document.
  void Save(const std::filesystem::path& file) const;

 private:
  std::shared_ptr<pugi::xml_document> document_;
};

}  // namespace rvx
