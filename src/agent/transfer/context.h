#pragma once

#include <string>
#include <string_view>

#include "agent/folder_tree.h"
#include "agent/message_view.h"
#include "agent/packet_list.h"
#include "agent/settings.h"
#include "agent/status_tables.h"
#include "agent/store/file_store.h"
#include "agent/store/web_service.h"

namespace rvx {

/// What the transfers of one cycle work with.
struct TransferContext {
  /// Throws unless `name` can be nothing but one file of a folder, here and on the server.
  void CheckName(const std::string& name) const;
  /// Reports a file that is left where it is because of its name.
  void ReportBadName(const std::string& name, const std::string& reason) const;
  /// A list that reports the names that it cannot order.
  PacketList NewPacketList() const;
  /// The most files of one kind to move.
  std::size_t Limit() const { return settings.MaxPPS > 0 ? settings.MaxPPS : 0; }

  const Settings& settings;
  const FolderTree& folders;
  FileStore& store;
  WebService& service;
  StatusTables& tables;
  int site_no;
  int site_width;
  MessageSink AddMsg;
};

/// True once the program has been asked to close. No further file is begun then.
bool Closing();

}  // namespace rvx
