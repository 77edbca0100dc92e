#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "agent/message_view.h"
#include "platform/name_locks.h"

namespace rvx {

/// Finishes the uploads of one queue, wherever the work is interrupted.
///
/// A file that the server has taken still has to be marked as sent and removed from the queue. Until both are done a
/// note says so, which keeps the status from being lost and the file from going a second time. The note is an empty
/// file whose name says it all, so it appears in one step and needs no room on a full disk.
class Outbox {
 public:
  /// Marks a file as sent in the database, and answers whether it could.
  using MarkSent = std::function<bool(const std::string& name)>;

  /// The notes go into `folder`. `mark_sent` may be empty. Failures of the disk go to `add_msg`.
  Outbox(fs::path folder, fs::path queue, MarkSent mark_sent, MessageSink add_msg);

  /// Does what earlier runs left undone. Answers the files that have been sent and are still in the queue.
  std::set<std::string> FinishEarlierUploads();

  /// Keeps the other copies of the agent away from a file. Nothing when one of them has it.
  std::optional<NameLocks::Lock> Claim(const std::string& name) { return locks_.TryLock(name); }

  /// Tells a file from any other that has had its name, and from itself after a change.
  static std::string Identity(const File& file);
  bool WasSent(const std::string& name, const std::string& identity) const;
  /// To be called, with the claim, as soon as the server has taken the file. The file must be closed.
  void Sent(const std::string& name, const std::string& identity);

 private:
  struct Note {
    static std::optional<Note> Parse(const std::string& file_name);
    std::string FileName() const;

    bool marked = false;
    /// Empty once the file has left the queue.
    std::string identity;
    std::string name;
  };

  Note Finish(const Note& note);
  bool RemoveFromQueue(const Note& note);
  bool Attempt(const std::function<void()>& step);

  fs::path folder_;
  fs::path queue_;
  MarkSent mark_sent_;
  MessageSink add_msg_;
  NameLocks locks_;
};

}  // namespace rvx
