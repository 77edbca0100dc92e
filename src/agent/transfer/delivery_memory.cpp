#include "agent/transfer/delivery_memory.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <functional>

#include "platform/date_time.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::string_view kLinesExtension = ".txt";

/// "20261231", so that the names sort as the days.
std::string DayName(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  return fmt::format("{:04}{:02}{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

std::chrono::sys_days ClockToday() { return std::chrono::floor<std::chrono::days>(WallClock()); }

bool IsDayName(std::string_view name) { return name.size() == 8 && IsDigits(name); }

bool IsFingerprint(std::string_view text) {
  return text.size() == 32 && std::ranges::all_of(text, [](char c) { return std::isxdigit(c) != 0; });
}

bool HoldsAnything(const fs::path& folder) {
  std::error_code error;
  const fs::directory_iterator first(folder, error);
  return !error && first != fs::directory_iterator();
}

/// True when the file ends in the middle of a line.
bool EndsUnfinished(const fs::path& file) {
  if (!FileExists(file)) return false;
  File lines(file, File::Mode::Read);
  const std::uint64_t size = lines.Size();
  if (size == 0) return false;
  lines.Seek(size - 1);
  std::array<char, 1> last{};
  return lines.Read(last) == 1 && last[0] != '\n';
}

}  // namespace

void DeliveryMemory::Expect(const std::vector<std::string_view>& names) {
  std::vector<std::size_t>& wanted = wanted_.emplace();
  wanted.reserve(names.size());
  for (std::string_view name : names) wanted.push_back(std::hash<std::string_view>()(name));
  std::ranges::sort(wanted);
}

std::optional<DeliveryMemory::Entry> DeliveryMemory::Find(const std::string& name) {
  const std::vector<Day> days = Days();
  Refresh(days);
  if (const auto found = entries_.find(name); found != entries_.end()) return found->second;
  return FindInFolders(name, days);
}

void DeliveryMemory::Add(const std::string& name, const std::string& fingerprint, std::optional<Entry> earlier) {
  const std::string today = Today(Days());
  if (earlier && earlier->seen >= today) return;
  ForceDirectories(folder_);
  const fs::path file = folder_ / (today + std::string(kLinesExtension));
  // A line that a power cut cut short must not take this one with it.
  const std::string start = EndsUnfinished(file) ? "\n" : "";
  AppendToFile(file, fmt::format("{}{}\t{}\t{}\n", start, earlier ? earlier->since : today, fingerprint, name));
}

void DeliveryMemory::Prune() const {
  const std::vector<Day> days = Days();
  const std::string oldest = DayName(ClockToday() - std::chrono::days(kDays));
  int newer_with_anything = 0;
  for (const Day& day : days) {
    // Whatever the date says, today's and the kDays days before it stay, of those that hold anything. So a run with a
    // clock ahead, which makes a day of its own, forgets no day that is younger than kDays by the right clock. One
    // dated ahead is younger than any.
    if (day.holds_anything && ++newer_with_anything <= kDays + 1) continue;
    if (day.name >= oldest) continue;
    if (day.lines) DeleteFile(folder_ / (day.name + std::string(kLinesExtension)));
    if (!day.folder) continue;
    const fs::path folder = folder_ / day.name;
    for (const FolderEntry& note : ListFolder(folder)) DeleteFile(folder / note.name);
    // Another copy of the agent may be at the same work.
    std::error_code ignored;
    fs::remove(folder, ignored);
  }
}

std::vector<DeliveryMemory::Day> DeliveryMemory::Days() const {
  std::map<std::string, Day> days;
  for (const FolderEntry& entry : ListFolder(folder_)) {
    const std::string_view name = entry.name;
    if (entry.is_folder && IsDayName(name)) {
      Day& day = days[entry.name];
      day.folder = true;
      day.holds_anything = day.holds_anything || HoldsAnything(folder_ / entry.name);
    } else if (!entry.is_folder && name.ends_with(kLinesExtension) &&
               IsDayName(name.substr(0, name.size() - kLinesExtension.size()))) {
      Day& day = days[std::string(name.substr(0, 8))];
      day.lines = true;
      day.size = entry.size;
      day.holds_anything = day.holds_anything || entry.size > 0;
    }
  }
  std::vector<Day> newest_first;
  for (auto& [name, day] : days) {
    day.name = name;
    newest_first.push_back(std::move(day));
  }
  std::ranges::reverse(newest_first);
  return newest_first;
}

std::string DeliveryMemory::Today(const std::vector<Day>& days) const {
  std::string today = DayName(ClockToday());
  const auto newest = std::ranges::find_if(days, &Day::holds_anything);
  if (newest == days.end() || newest->name <= today) return today;
  // A clock that was ahead left this day: it is today's until the clock catches up with it, unless it is so far ahead
  // that the clock must have been wildly wrong, and would have it take every line for years.
  return newest->name <= DayName(ClockToday() + std::chrono::days(kDaysAhead)) ? newest->name : today;
}

void DeliveryMemory::Refresh(const std::vector<Day>& days) {
  for (const Day& day : days) {
    if (day.lines && day.size > read_[day.name]) ReadLines(day.name);
  }
}

void DeliveryMemory::ReadLines(const std::string& day) {
  File file(folder_ / (day + std::string(kLinesExtension)), File::Mode::Read);
  std::uint64_t& read = read_[day];
  file.Seek(read);
  std::string pending;
  std::array<char, 64 * 1024> buffer;
  for (std::size_t count = file.Read(buffer); count > 0; count = file.Read(buffer)) {
    pending.append(buffer.data(), count);
    std::size_t start = 0;
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      Keep(std::string_view(pending).substr(start, end - start), day);
      start = end + 1;
    }
    read += start;
    pending.erase(0, start);
  }
}

void DeliveryMemory::Keep(std::string_view line, const std::string& day) {
  const std::size_t first = line.find('\t');
  const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
  if (second == std::string_view::npos) return;
  const std::string_view since = line.substr(0, first);
  const std::string_view fingerprint = line.substr(first + 1, second - first - 1);
  const std::string_view name = line.substr(second + 1);
  // Most lines are of other names, and cost only this.
  if (!Wanted(name)) return;
  if (!IsDayName(since) || !IsFingerprint(fingerprint) || !IsPlainFileName(name)) return;
  Entry& entry = entries_[std::string(name)];
  if (entry.seen > day) return;
  entry = {.fingerprint = std::string(fingerprint), .since = std::string(since), .seen = day};
}

std::optional<DeliveryMemory::Entry> DeliveryMemory::FindInFolders(const std::string& name,
                                                                   const std::vector<Day>& days) const {
  for (const Day& day : days) {
    const fs::path note = folder_ / day.name / name;
    if (!day.folder || !FileExists(note)) continue;
    const auto fingerprint = ValueOfName(SplitLines(ReadFile(note)), "fingerprint");
    return Entry{.fingerprint = fingerprint.value_or(""), .since = day.name, .seen = day.name};
  }
  return std::nullopt;
}

bool DeliveryMemory::Wanted(std::string_view name) const {
  return !wanted_ || std::ranges::binary_search(*wanted_, std::hash<std::string_view>()(name));
}

}  // namespace rvx
