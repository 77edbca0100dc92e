#include "agent/transfer/outbox.h"

#include <fmt/core.h>
#include <sys/stat.h>

#include <cerrno>

#include "agent/transfer/context.h"
#include "foundation/md5.h"
#include "platform/exclusive_file.h"

namespace rvx {

std::optional<Outbox::Note> Outbox::Note::Parse(const std::string& file_name) {
  const StringList fields = Split(file_name, "_");
  if (fields.size() < 3) return std::nullopt;
  return Note{.marked = fields[0] == "marked",
              .identity = fields[1],
              .name = file_name.substr(fields[0].size() + fields[1].size() + 2)};
}

std::string Outbox::Note::FileName() const {
  return fmt::format("{}_{}_{}", marked ? "marked" : "sent", identity, name);
}

Outbox::Outbox(fs::path folder, fs::path queue, MarkSent mark_sent, MessageSink add_msg)
    : folder_(std::move(folder)),
      queue_(std::move(queue)),
      mark_sent_(std::move(mark_sent)),
      add_msg_(std::move(add_msg)),
      locks_(folder_ / "lock") {}

std::set<std::string> Outbox::FinishEarlierUploads() {
  std::set<std::string> still_queued;
  for (const FolderEntry& entry : ListFolder(folder_)) {
    const auto note = Note::Parse(entry.name);
    if (!note || Closing()) continue;
    const auto claim = Claim(note->name);
    if (!claim || !FileExists(folder_ / entry.name)) continue;
    const Note left = Finish(*note);
    if (!left.identity.empty()) still_queued.insert(left.name);
    // The database would refuse the others too, in as many lines.
    if (!left.marked) break;
  }
  return still_queued;
}

std::string Outbox::Identity(const File& file) {
  struct stat status {};
  if (fstat(file.descriptor(), &status) != 0)
    throw EOSError("Cannot read file \"" + file.path().string() + "\"", errno);
  TMD5 digest;
  digest.Update(
      fmt::format("{} {} {} {}", status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec));
  return digest.AsString().substr(0, 16);
}

bool Outbox::WasSent(const std::string& name, const std::string& identity) const {
  return FileExists(folder_ / Note{false, identity, name}.FileName()) ||
         FileExists(folder_ / Note{true, identity, name}.FileName());
}

void Outbox::Sent(const std::string& name, const std::string& identity) {
  const Note note{.identity = identity, .name = name};
  if (Attempt([&] { File(folder_ / note.FileName(), File::Mode::Create); })) {
    Finish(note);
  } else if (!mark_sent_ || mark_sent_(name)) {
    // Without a note, only the file itself can stand for a status that is still owed.
    RemoveFromQueue(note);
  }
}

/// Answers what is left to do, which is also what the note on the disk says afterwards.
Outbox::Note Outbox::Finish(const Note& note) {
  Note left = note;
  if (!left.marked) left.marked = !mark_sent_ || mark_sent_(note.name);
  if (!left.identity.empty() && RemoveFromQueue(note)) left.identity.clear();

  const fs::path file = folder_ / note.FileName();
  if (left.marked && left.identity.empty()) {
    Attempt([&] { DeleteFile(file); });
  } else if (left.FileName() != note.FileName()) {
    Attempt([&] { MoveFile(file, folder_ / left.FileName()); });
  }
  return left;
}

/// True when the file that was sent is gone. A newer one under its name stays, to be sent in its turn.
bool Outbox::RemoveFromQueue(const Note& note) {
  const fs::path path = queue_ / note.name;
  try {
    ExclusiveFile queued(path);
    if (Identity(queued.file()) != note.identity) return true;
    if (queued.Disturbed()) return false;
    DeleteFile(path);
    return true;
  } catch (const EOSError& error) {
    if (error.code() != ENOENT && error.code() != EBUSY) add_msg_(error.what());
    return error.code() == ENOENT;
  }
}

bool Outbox::Attempt(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const EOSError& error) {
    add_msg_(error.what());
    return false;
  }
}

}  // namespace rvx
