#pragma once

// The nine kinds of file that a site sends.

#include <span>
#include <string_view>

#include "agent/folder_tree.h"
#include "agent/store/file_store.h"

namespace rvx {

/// How one kind is sent over one transport. An empty text is not written.
struct UploadMember {
  std::string_view name;
  std::string_view opening;
  /// When the queue is empty.
  std::string_view nothing;
  /// After a queue that was not.
  std::string_view closing;
  /// Stands before the reason why a file cannot be opened.
  std::string_view cannot_open;
  bool counts_down = true;
};

/// What the folder on the server depends on.
struct Addressing {
  std::string_view base;
  int own_site;
  int site_width;
};

struct UploadKind {
  enum class Content {
    Plain,
    /// Goes by priority over FTP, has a row to mark, and is reported to the web service.
    Packet,
    /// Goes with its XML file, and is kept.
    Trace,
  };

  /// Names the kind's folder of notes.
  std::string_view tag;
  Content content = Content::Plain;
  Folder folder;
  std::string_view mask = "*.pkt";
  /// Throws for a name whose site is no number.
  RemoteFolder (*destination)(const Addressing&);
  UploadMember ftp;
  UploadMember http;
};

/// In the order of the send stage.
std::span<const UploadKind> UploadKinds();

}  // namespace rvx
