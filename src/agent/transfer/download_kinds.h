#pragma once

// The seven kinds of file that a site receives.

#include <span>
#include <string_view>

#include "agent/folder_tree.h"
#include "agent/store/file_store.h"

namespace rvx {

/// How one kind is received over one transport.
struct DownloadMember {
  std::string_view name;
  /// When the server has none.
  std::string_view nothing;
  /// What the lines about a deletion call the server. Without it a deletion is silent, and may fail.
  std::string_view server;
};

struct DownloadKind {
  enum class Content {
    /// Compressed XML. One of size zero is asked for again.
    Packet,
    /// Compressed, with its own extension inside its name. An image is one too.
    Attachment,
    /// Says by its name alone that a packet of ours arrived empty.
    LostMarker,
    /// Taken as it is, and without a limit for the cycle.
    Patch,
    /// Compressed when its name says so. Never empty.
    Structure,
  };
  enum class Row { None, Packet, Attachment };

  /// Names the kind's folder of notes.
  std::string_view tag;
  Content content;
  Row row = Row::None;
  /// Given this site's folder name.
  RemoteFolder (*source)(const std::string& site);
  std::string_view mask = "*.pkt";
  /// Gets the file as it arrived. A decompressed copy goes into `subfolder`.
  Folder folder;
  std::string_view subfolder;
  /// Also writes the sizes, the decoding, and that a failed download is tried again.
  bool verbose = false;
  DownloadMember ftp;
  DownloadMember http;
};

/// In the order of the receive stage.
std::span<const DownloadKind> DownloadKinds();

}  // namespace rvx
