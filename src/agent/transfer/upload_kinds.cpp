#include "agent/transfer/upload_kinds.h"

#include "agent/packet_names.h"

namespace rvx {
namespace {

RemoteFolder ToPacketReceiver(const Addressing& to) {
  return {{SiteFolder(PacketReceiver(to.base, to.site_width)), "send"}};
}

RemoteFolder ToReceiver(const Addressing& to, const char* folder) {
  return {{SiteFolder(AttachmentReceiver(to.base, to.site_width)), "send", folder}};
}

RemoteFolder ToOwnLog(const Addressing& to, const char* folder) { return {{folder, SiteFolder(to.own_site), "Log"}}; }

RemoteFolder ToCommon(const char* folder) { return {{folder}}; }

constexpr std::string_view kNoStream = "Error while creating filestream - ";
constexpr std::string_view kCompleted = "Sending packets completed.";

constexpr UploadKind kKinds[] = {
    {.tag = "packets",
     .content = UploadKind::Content::Packet,
     .folder = &FolderTree::sendpath,
     .destination = ToPacketReceiver,
     .ftp = {.name = "SendPacketsFTP", .opening = "Sending data packets...", .nothing = "No data packets to send."},
     .http = {.name = "SendPacketsHTTP", .opening = "Sending..."}},

    {.tag = "images",
     .folder = &FolderTree::SendImgPath,
     .destination = [](const Addressing& to) { return ToReceiver(to, "images"); },
     .ftp = {.name = "SendImagesFTP", .opening = "Sending images...", .nothing = "No images to send."},
     .http = {.name = "SendImagesHTTP", .opening = "Sending Images...", .closing = "Sending Images Completed."}},

    {.tag = "attachments",
     .folder = &FolderTree::SendAttachPath,
     .destination = [](const Addressing& to) { return ToReceiver(to, "attachments"); },
     .ftp = {.name = "SendAttachmentsFTP", .opening = "Sending attachments...", .nothing = "No attachments to send."},
     .http = {.name = "SendAttachmentsHTTP",
              .opening = "Sending attachments...",
              .closing = "Sending attachments completed."}},

    {.tag = "fileattachments",
     .folder = &FolderTree::SendFileAttachPath,
     .destination = [](const Addressing& to) { return ToReceiver(to, "fileattachments"); },
     .ftp = {.name = "SendFileAttachmentsFTP",
             .opening = "Sending file attachemnts...",
             .nothing = "No file attachments to send."},
     .http = {.name = "SendFileAttachmentsHTTP",
              .opening = "Sending file attachments...",
              .closing = "Sending file attachments completed."}},

    {.tag = "empty",
     .folder = &FolderTree::emptypath,
     .destination = [](const Addressing&) { return ToCommon("lost"); },
     .ftp = {.name = "SendEmptyPacketsFTP",
             .opening = "Sending empty(zero-size) data packets to process again...",
             .nothing = "No empty data packets to send.",
             .cannot_open = kNoStream},
     .http = {.name = "SendEmptyPacketsHTTP",
              .opening = "Sending packets from empty folder...",
              .closing = kCompleted}},

    {.tag = "fail",
     .folder = &FolderTree::failpath,
     .destination = [](const Addressing&) { return ToCommon("fail"); },
     .ftp = {.name = "SendFailedPacketsFTP",
             .opening = "Sending failed packets...",
             .nothing = "No failed data packets to send.",
             .cannot_open = kNoStream},
     .http = {.name = "SendFailedPacketsHTTP",
              .opening = "Sending packets from fail folder...",
              .closing = kCompleted}},

    {.tag = "patchlogs",
     .folder = &FolderTree::PatchesLogPath,
     .mask = "*.txt",
     .destination = [](const Addressing& to) { return ToOwnLog(to, "patches"); },
     .ftp = {.name = "SendPatchLogsFTP",
             .opening = "Sending patches log...",
             .nothing = "No patches log to send.",
             .cannot_open = kNoStream},
     .http = {.name = "SendPatchLogsHTTP", .opening = "Sending patches log ...", .closing = kCompleted}},

    {.tag = "structlogs",
     .folder = &FolderTree::StructsLogPath,
     .mask = "*.txt",
     .destination = [](const Addressing& to) { return ToOwnLog(to, "structs"); },
     .ftp = {.name = "SendStructLogsFTP",
             .opening = "Sending import structure logs...",
             .nothing = "No import structure logs to send.",
             .cannot_open = kNoStream,
             .counts_down = false},
     .http = {.name = "SendStructLogsHTTP", .opening = "Sending struct log ...", .closing = kCompleted}},

    {.tag = "traces",
     .content = UploadKind::Content::Trace,
     .folder = &FolderTree::sendfailedpktspath,
     .mask = "*.trc",
     .destination = [](const Addressing&) { return ToCommon("failedpktstrace"); },
     .ftp = {.name = "SendFailedPktsTraceFTP",
             .opening = "Sending failed packets to server...",
             .nothing = "No failed packets to send."},
     .http = {.name = "SendFailedPktsTraceHTTP",
              .opening = "Sending failed packets to server...",
              .closing = "Sending failed packets to server completed."}},
};

}  // namespace

std::span<const UploadKind> UploadKinds() { return kKinds; }

}  // namespace rvx
