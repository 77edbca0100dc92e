#pragma once

#include <optional>
#include <set>
#include <string>

#include "agent/status_tables.h"
#include "agent/transfer/delivery_memory.h"
#include "platform/name_locks.h"

namespace rvx {

/// What we know about a file that has been delivered here and may still be on the server.
struct Arrival {
  /// Tells the same file, fetched again, from a new one under its name. Empty when a power cut took it.
  std::string fingerprint;
  /// It arrived with size zero.
  bool empty = false;
  /// Its row as it stood before the delivery. A row that stands otherwise has been written since.
  RowState row;
  /// Its row is known to have been written.
  bool recorded = false;
  /// Remembered after its server's copy had gone, when its row had long been written.
  bool retired = false;
  /// What the memory holds of one that is retired.
  DeliveryMemory::Entry remembered;
};

/// Delivers the downloads of one kind exactly once, wherever the work is interrupted.
///
/// A file is fetched and decoded in folders of our own. Then it moves to `ready`, gets a note, and moves to where the
/// other components look for it. That last move is the delivery, and it is a single step: a note whose file is still
/// in `ready` means nothing, and one whose file has gone means that it was delivered, even if its reader has taken it
/// away since. The note stays until the server's copy is gone.
///
/// A sender that never heard that the server took a file sends it again, perhaps days later, when its note has long
/// gone. So an inbox that remembers keeps each note's digest in a DeliveryMemory.
///
/// Only the holder of a name's claim may pass that name. Failures of the disk throw EOSError.
class Inbox {
 public:
  Inbox(fs::path folder, bool remembers)
      : folder_(std::move(folder)), locks_(folder_ / "lock"), remembers_(remembers), memory_(Memory()) {}

  /// Keeps the other copies of the agent away from a name. Nothing when one of them has it.
  std::optional<NameLocks::Lock> Claim(const std::string& name) { return locks_.TryLock(name); }

  /// The names that have a note or a half-done file.
  std::set<std::string> Unfinished() const;
  void DropHalfDone(const std::string& name) const;
  /// DropHalfDone, then answers the note if the file has been delivered.
  std::optional<Arrival> Recall(const std::string& name) const;
  /// The names that Remembered may be asked about. Others may not be found.
  void Expect(const std::vector<std::string_view>& names) const { memory_.Expect(names); }
  /// What was delivered last under a name whose note has gone, if it is still remembered.
  std::optional<Arrival> Remembered(const std::string& name) const;
  /// A copy of a file that is Remembered came again, so its sender may still be trying: it is remembered anew.
  void SeenAgain(const std::string& name, const Arrival& arrival) const;

  /// Makes the folders that Fetched and Decoded lie in.
  void Prepare() const;
  fs::path Fetched(const std::string& name) const { return folder_ / "fetched" / name; }
  fs::path Decoded(const std::string& name) const { return folder_ / "decoded" / name; }

  /// Moves `whole`, one of those two and flushed, to `target`. The caller flushes the target's folder.
  void Deliver(const std::string& name, const Arrival& arrival, const fs::path& whole, const fs::path& target) const;
  /// Notes an arrival that has nothing to deliver.
  void Remember(const std::string& name, const Arrival& arrival) const;
  void MarkRecorded(const std::string& name) const;
  /// The server's copy has gone. From now on a file of this name is a new one, unless it is remembered.
  void Retire(const std::string& name) const;
  void PruneMemory() const { memory_.Prune(); }

 private:
  void Forget(const std::string& name) const { DeleteFile(Note(name)); }
  fs::path Ready(const std::string& name) const { return folder_ / "ready" / name; }
  fs::path Note(const std::string& name) const { return folder_ / "notes" / name; }
  fs::path Memory() const { return folder_ / "delivered"; }

  fs::path folder_;
  NameLocks locks_;
  bool remembers_;
  /// Reads what it holds as it is asked.
  mutable DeliveryMemory memory_;
};

}  // namespace rvx
