#include "agent/packet_names.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::size_t kExtensionLength = 4;
constexpr std::size_t kDateLength = 22;
constexpr std::size_t kPriorityLength = 3;
constexpr int kNoPriority = 99;
constexpr std::string_view kExtensionMark = "$-$";

std::string_view Last(std::string_view text, std::size_t count) {
  return text.substr(text.size() - std::min(count, text.size()));
}

std::string_view WithoutLast(std::string_view text, std::size_t count) {
  return text.substr(0, text.size() - std::min(count, text.size()));
}

int Number(std::string_view digits) {
  if (!IsDigits(digits)) throw EConvertError(fmt::format("'{}' is not a valid integer value", digits));
  return StrToInt(digits);
}

/// The usual lengths fix the width of a packet's site numbers, whatever this site's own width is.
std::size_t PacketSiteWidth(std::string_view base, int width) {
  switch (base.size()) {
    case 24:
    case 26:
    case 27:
    case 29:
      return 2;
    case 28:
    case 31:
      return 3;
    default:
      return width;
  }
}

/// Removes and answers what stands before the first `separator`; nothing when there is none.
std::string TakeField(std::string& text, std::string_view separator) {
  const std::size_t end = text.find(separator);
  if (end == std::string::npos) return {};
  std::string field = text.substr(0, end);
  text.erase(0, end + separator.size());
  return field;
}

}  // namespace

std::string_view BaseName(std::string_view name) { return WithoutLast(name, kExtensionLength); }

int SiteNumber(std::string_view digits) { return Number(digits); }

std::string SiteFolder(int site_no) { return fmt::format("site{:02}", site_no); }

std::string_view PacketDate(std::string_view name) { return name.substr(0, kDateLength); }

int PacketPriority(std::string_view name) {
  const std::size_t length = BaseName(name).size();
  return length == 29 || length == 31 ? Number(name.substr(kDateLength, kPriorityLength)) : kNoPriority;
}

std::string_view PacketSender(std::string_view base, int width) {
  const std::size_t digits = PacketSiteWidth(base, width);
  return Last(WithoutLast(base, digits), digits);
}

int PacketReceiver(std::string_view base, int width) { return Number(Last(base, PacketSiteWidth(base, width))); }

int AttachmentReceiver(std::string_view base, int width) {
  return Number(Last(base, CharCount(base) <= 24 ? 2 : width));
}

AttachmentName::AttachmentName(std::string_view name, int width) {
  const std::string_view base = BaseName(name);
  const std::string_view text = WithoutLast(base, 2 * static_cast<std::size_t>(width));
  const std::size_t mark = text.find(kExtensionMark);
  if (mark == std::string_view::npos) {
    throw EConvertError("The name lacks \"$-$\", followed by an extension and two site numbers");
  }
  front = text.substr(0, mark);
  extension = text.substr(mark + kExtensionMark.size());
  sender = base.substr(text.size(), width);
  receiver = Last(base, width);
}

AttachmentRecord AttachmentRecord::FromName(std::string_view name, int width) {
  AttachmentName parts(name, width);
  AttachmentRecord record{.fromsite = parts.sender};
  record.attachmentid = TakeField(parts.front, "$$");
  record.transid = TakeField(parts.front, "-");
  record.recordid = TakeField(parts.front, "-");
  record.attachmentfile = parts.front + "." + parts.extension;
  return record;
}

bool IsCFile(std::string_view path) { return path.substr(path.find_last_of("/\\:") + 1).starts_with("c__"); }

}  // namespace rvx
