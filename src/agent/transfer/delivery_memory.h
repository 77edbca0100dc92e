#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace rvx {

/// What was delivered of one kind after its note went, so that the same bytes that come again under the same name are
/// known. A file is remembered for kDays days after its last copy was seen: a sender that keeps trying a file, as one
/// does whose server never confirms it, is known for as long as it keeps trying.
///
/// Each day in universal time has a file, such as "20261231.txt", with a line for each file that went that day:
/// "<day first remembered>\t<digest>\t<name>". Lines are appended and not flushed, like the notes; a line that a power
/// cut left unfinished is passed over, and the next one starts on a line of its own. A folder of a day, such as
/// "20261231", holds a file for each name with the note's text, as an earlier version kept them; they are read too,
/// and pruned by the same rules, but no longer written.
///
/// The clock may jump. The newest kDays + 1 days that hold anything, today's and those before it, are never pruned,
/// and a day up to kDaysAhead days ahead of the clock counts as today's: it is not pruned, and today's lines go there.
///
/// Several copies of the agent may share the folder: what they append is read before each look-up.
class DeliveryMemory {
 public:
  static constexpr int kDays = 14;
  static constexpr int kDaysAhead = 2 * kDays;

  struct Entry {
    std::string fingerprint;
    /// The day on which it was first remembered, "20261231".
    std::string since;
    /// The day of the file that holds its latest line.
    std::string seen;
  };

  explicit DeliveryMemory(fs::path folder) : folder_(std::move(folder)) {}

  /// Of the lines that it reads from now on, it keeps only those of these names, so that a memory of a million lines
  /// costs no more than the files that a cycle may fetch. Without a call, it keeps every line.
  void Expect(const std::vector<std::string_view>& names);
  std::optional<Entry> Find(const std::string& name);
  /// Remembers, from today on, that `name` was seen. A name that was seen today already is not written again.
  void Add(const std::string& name, const std::string& fingerprint, std::optional<Entry> earlier = std::nullopt);
  /// Forgets the days that are over kDays days old, except the newest that hold anything (see above).
  void Prune() const;

 private:
  struct Day {
    std::string name;
    /// It has a file of lines, of that size.
    bool lines = false;
    std::uint64_t size = 0;
    /// It has a folder of the earlier form.
    bool folder = false;
    bool holds_anything = false;
  };

  /// Newest first.
  std::vector<Day> Days() const;
  /// The day into which lines go now.
  std::string Today(const std::vector<Day>& days) const;
  /// Reads what has been appended since the last time.
  void Refresh(const std::vector<Day>& days);
  void ReadLines(const std::string& day);
  void Keep(std::string_view line, const std::string& day);
  std::optional<Entry> FindInFolders(const std::string& name, const std::vector<Day>& days) const;
  bool Wanted(std::string_view name) const;

  fs::path folder_;
  /// Sorted hashes of the names that are looked up. Nothing: every name.
  std::optional<std::vector<std::size_t>> wanted_;
  /// How much of each day's lines has been read, up to the end of its last whole line.
  std::map<std::string, std::uint64_t> read_;
  std::map<std::string, Entry> entries_;
};

}  // namespace rvx
