#include "agent/transfer/inbox.h"

#include <fmt/core.h>

#include "platform/strings.h"

namespace rvx {
namespace {

constexpr const char* kFolders[] = {"fetched", "decoded", "ready", "notes"};

std::string NoteText(const Arrival& arrival) {
  std::string text = "fingerprint=" + arrival.fingerprint + "\n";
  if (arrival.empty) text += "empty=\n";
  if (arrival.row.exists) text += "row=" + arrival.row.received_on + "\n";
  return text;
}

void WriteNote(const fs::path& file, const Arrival& arrival) {
  File note(file, File::Mode::Create);
  note.Write(NoteText(arrival));
  // The flush of the delivery takes the note's name to the disk as well, though not its text. A note without text
  // reads as the usual case, a first and whole arrival, so only the others need a flush of their own.
  if (arrival.empty || arrival.row.exists) note.Sync();
}

Arrival ParseNote(const std::string& text) {
  const StringList lines = SplitLines(text);
  const auto row = ValueOfName(lines, "row");
  return {.fingerprint = ValueOfName(lines, "fingerprint").value_or(""),
          .empty = ValueOfName(lines, "empty").has_value(),
          .row = {.exists = row.has_value(), .received_on = row.value_or("")},
          .recorded = ValueOfName(lines, "recorded").has_value()};
}

void DeleteIfThere(const fs::path& file) {
  if (FileExists(file)) DeleteFile(file);
}

/// The digest of a file of size zero.
constexpr std::string_view kNoBytes = "D41D8CD98F00B204E9800998ECF8427E";

}  // namespace

std::set<std::string> Inbox::Unfinished() const {
  std::set<std::string> names;
  for (const char* stage : kFolders) {
    for (FolderEntry& entry : ListFolder(folder_ / stage)) names.insert(std::move(entry.name));
  }
  return names;
}

void Inbox::DropHalfDone(const std::string& name) const {
  DeleteIfThere(Fetched(name));
  DeleteIfThere(Decoded(name));
  if (FileExists(Ready(name))) {
    // The note goes first: without its file it would say "delivered".
    Forget(name);
    DeleteFile(Ready(name));
  }
}

std::optional<Arrival> Inbox::Recall(const std::string& name) const {
  DropHalfDone(name);
  if (!FileExists(Note(name))) return std::nullopt;
  return ParseNote(ReadFile(Note(name)));
}

std::optional<Arrival> Inbox::Remembered(const std::string& name) const {
  if (!remembers_) return std::nullopt;
  auto entry = memory_.Find(name);
  if (!entry) return std::nullopt;
  return Arrival{.fingerprint = entry->fingerprint,
                 .empty = entry->fingerprint == kNoBytes,
                 .retired = true,
                 .remembered = std::move(*entry)};
}

void Inbox::SeenAgain(const std::string& name, const Arrival& arrival) const {
  memory_.Add(name, arrival.fingerprint, arrival.remembered);
}

void Inbox::Prepare() const {
  for (const char* stage : kFolders) ForceDirectories(folder_ / stage);
}

void Inbox::Deliver(const std::string& name, const Arrival& arrival, const fs::path& whole,
                    const fs::path& target) const {
  MoveFile(whole, Ready(name));
  WriteNote(Note(name), arrival);
  MoveFile(Ready(name), target);
}

void Inbox::Remember(const std::string& name, const Arrival& arrival) const {
  // No file in `ready` voids this note while it is half written, so it has to appear in one step.
  WriteNote(Decoded(name), arrival);
  MoveFile(Decoded(name), Note(name));
}

void Inbox::MarkRecorded(const std::string& name) const { AppendToFile(Note(name), "recorded=\n"); }

void Inbox::Retire(const std::string& name) const {
  // A note that lost its text to a power cut cannot tell the same file from another.
  if (remembers_ && FileExists(Note(name))) {
    const std::string fingerprint = ParseNote(ReadFile(Note(name))).fingerprint;
    if (!fingerprint.empty()) memory_.Add(name, fingerprint);
  }
  Forget(name);
}

}  // namespace rvx
