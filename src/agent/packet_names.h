#pragma once

// What the names of the exchanged files say. `width` is the number of digits of the largest site number. A name that
// lacks what is asked of it throws EConvertError.
//
//   packet       <date of 22 characters>[<priority of 3 digits>]<sending site><receiving site>.pkt
//   attachment   <front>$-$<extension><sending site><receiving site>.pkt, and so is an image
//   the front of a file attachment   [<attachment id>$$]<transaction id>-<record id>-<file name>

#include <string>
#include <string_view>

namespace rvx {

/// The name less ".pkt".
std::string_view BaseName(std::string_view name);

int SiteNumber(std::string_view digits);
/// A site's folder on the server: "site07", "site123".
std::string SiteFolder(int site_no);

std::string_view PacketDate(std::string_view name);
/// 99 for a name without one.
int PacketPriority(std::string_view name);
/// The digits as they are written. Never throws.
std::string_view PacketSender(std::string_view base, int width);
int PacketReceiver(std::string_view base, int width);
int AttachmentReceiver(std::string_view base, int width);

struct AttachmentName {
  AttachmentName(std::string_view name, int width);

  /// The name of the decompressed copy.
  std::string Decoded() const { return front + sender + receiver + "." + extension; }

  std::string front;
  std::string extension;
  std::string sender;
  std::string receiver;
};

/// What the name of a file attachment says about the record that it belongs to.
struct AttachmentRecord {
  static AttachmentRecord FromName(std::string_view name, int width);

  std::string transid;
  std::string recordid;
  std::string attachmentid;
  std::string attachmentfile;
  std::string fromsite;
};

/// True when the last element of `path` begins with "c__", the mark of a compressed structure file.
bool IsCFile(std::string_view path);

}  // namespace rvx
