#pragma once

#include <set>
#include <string>
#include <string_view>

#include "agent/folder_tree.h"
#include "agent/message_view.h"
#include "agent/packet_list.h"
#include "agent/settings.h"
#include "agent/status_tables.h"
#include "agent/store/file_store.h"
#include "agent/store/web_service.h"
#include "agent/transfer/transfer_memory.h"

namespace rvx {

/// What the transfers of one cycle work with.
struct TransferContext {
  /// Throws unless `name` can be nothing but one file of a folder, here and on the server.
  void CheckName(const std::string& name) const;
  /// Reports packets to the web service. A reply that cannot be read is written as a message, and stops nothing.
  void ReportPackets(std::string_view status, std::string_view stage, const StringList& names) const;
  /// The most files of one kind to move.
  std::size_t Limit() const { return settings.MaxPPS > 0 ? settings.MaxPPS : 0; }

  const Settings& settings;
  const FolderTree& folders;
  FileStore& store;
  WebService& service;
  StatusTables& tables;
  int site_no;
  int site_width;
  /// Outlives the cycle.
  TransferMemory& memory;
  MessageSink AddMsg;
};

/// The names of one run of one kind that cannot be used, and the files of which are left where they are. Each name is
/// reported once while a listing shows it, shortened, and a run reports at most kMostNamed new ones, so that a folder
/// full of them cannot flood the trace. Each run says in one line how many there were, and in another how many new
/// ones it did not name.
class BadNames {
 public:
  static constexpr std::size_t kMostNamed = 100;

  /// `folder` tells the kind's files from those of the other kinds. The context must outlive it.
  BadNames(const TransferContext& context, std::string folder) : context_(context), folder_(std::move(folder)) {}

  void Report(const std::string& name, const std::string& reason);
  /// A list that reports the names that it cannot order.
  PacketList NewPacketList();
  /// Once the run has met all its names: says how many there were, and forgets those of earlier runs that it did not
  /// meet, so that a server that lists ever new ones cannot fill the memory.
  void Finish();

 private:
  const TransferContext& context_;
  std::string folder_;
  std::size_t count_ = 0;
  /// The hashes of the names reported in this run, which a listing may show twice.
  std::set<std::size_t> named_;
  std::size_t unnamed_ = 0;
};

/// How a file fared that was to be moved.
enum class Fared {
  Moved,
  /// The server or the file itself is at fault: the file is cut, damaged or not there, or the server will not have it.
  Refused,
  /// The transfer broke off or stalled.
  Broke,
  /// The very file that was delivered before, which the server kept: it was only deleted again.
  Known
};

/// Refused for the web service's answer about a file and for an FTP reply from 550 to 553; Broke for anything else.
Fared FaredOf(const std::exception& error);

/// How many files of one kind may fail for the first time in one cycle without taking a place: the default of `maxpps`.
inline constexpr std::size_t kFirstFailures = 100;

/// The places of one run of one kind, `maxpps` of them. A file that fails takes one only when it failed before or
/// when its transfer broke, which may have cost a time-out; the others take no place from the files behind them. Once
/// kFirstFailures files have failed so, though, the files that have not failed before wait for a later run, so that a
/// listing of ever so many cannot hold the cycle. The files that failed are remembered (see TransferMemory). A known
/// file waits behind the others too and, up to kFirstFailures of them, takes no place, so that a server that keeps
/// what it deletes cannot fill the places with it; past that each takes one, so that the run stays bounded.
class Places {
 public:
  /// What takes a place.
  enum class Takers {
    Every,
    /// For a kind without a limit: only the files that fail, and only where another file would take one.
    Failures
  };

  Places(TransferMemory& memory, std::string folder, std::size_t room, Takers takers = Takers::Every)
      : memory_(memory),
        folder_(std::move(folder)),
        room_(room),
        first_failures_(kFirstFailures),
        known_(kFirstFailures),
        takers_(takers) {}

  bool Left() const { return room_ > 0; }
  std::size_t Count() const { return room_; }
  /// False for a file that has not failed before, once the run has had its share of first failures.
  bool Tries(const std::string& name) const { return first_failures_ > 0 || memory_.FailedBefore(folder_, name); }
  /// For a file that took its place without being moved or failing.
  void TakeOne() { room_ -= room_ > 0 ? 1 : 0; }
  void Took(const std::string& name, Fared fared);

 private:
  TransferMemory& memory_;
  std::string folder_;
  std::size_t room_;
  /// How many more files may fail for the first time without taking a place.
  std::size_t first_failures_;
  /// How many more known files may take no place.
  std::size_t known_;
  Takers takers_;
};

/// True once the program has been asked to close. No further file is begun then.
bool Closing();

}  // namespace rvx
