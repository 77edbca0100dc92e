#include "agent/store/web_reply.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "agent/store/file_store.h"
#include "platform/net/base64.h"

namespace rvx {
namespace {

using nlohmann::json;

constexpr std::size_t kNone = std::string_view::npos;

/// The start of a reply, on one line, for a message.
std::string Shown(std::string_view reply) {
  std::string start = CopyChars(reply.substr(0, 400), 1, 100);
  std::replace_if(
      start.begin(), start.end(), [](char c) { return IsBlank(c); }, ' ');
  return start;
}

[[noreturn]] void FailUnreadable(std::string_view reply) {
  throw StoreError("The reply of the web service cannot be read: " + Shown(reply));
}

/// A discarded value when the text is no JSON.
json Parse(std::string_view text) { return json::parse(text, nullptr, false); }

/// Bytes that are not UTF-8 would make the whole reply unreadable for the sake of one name.
json ParseReply(std::string_view reply) {
  return IsValidUtf8(reply) ? Parse(reply) : Parse(EncodeUtf8(DecodeUtf8(reply)));
}

std::string ResultOf(json envelope, std::string_view reply) {
  if (!envelope.is_object()) FailUnreadable(reply);
  const auto result = envelope.find("result");
  if (result == envelope.end()) return {};
  if (!result->is_array() || result->empty() || !result->front().is_string()) FailUnreadable(reply);
  return std::move(result->front().get_ref<std::string&>());
}

std::optional<std::string> TakeMember(json& object, const std::string& name, std::string_view reply) {
  const auto member = object.find(name);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_string()) FailUnreadable(reply);
  return std::move(member->get_ref<std::string&>());
}

/// The inner object of a reply that names no error. Unless `only_an_object`, a result text that is no JSON counts as
/// an empty object.
json InnerObject(std::string_view reply, bool only_an_object = false) {
  if (reply.empty()) return json::object();
  json envelope = ParseReply(reply);
  const bool has_result = envelope.is_object() && envelope.contains("result");
  const std::string text = ResultOf(std::move(envelope), reply);
  if (!has_result) return json::object();
  json inner = Parse(text);
  if (inner.is_discarded() && !only_an_object) return json::object();
  if (!inner.is_object()) FailUnreadable(reply);
  const std::string error = TakeMember(inner, "error", reply).value_or("");
  if (!error.empty()) throw StoreError(error);
  return inner;
}

bool IsSet(const json& value) {
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value != 0;
  return !value.empty();
}

/// The text of a member "error", in any letter case, that says something, at any depth of `value`.
std::optional<std::string> ErrorWithin(const json& value) {
  if (!value.is_structured()) return std::nullopt;
  for (const auto& [key, member] : value.items()) {
    if (value.is_object() && LowerCase(key) == "error" && IsSet(member)) {
      return member.is_string() ? member.get<std::string>() : member.dump();
    }
    if (std::optional<std::string> error = ErrorWithin(member)) return error;
  }
  return std::nullopt;
}

constexpr std::string_view kFileName = R"(\"file\")";
constexpr std::size_t kLongestEscape = 12;
constexpr std::size_t kLongestReply = std::size_t{16} << 20;

std::string Unescaped(std::string_view text) {
  if (!Contains(text, "\\")) return std::string(text);
  json parsed = Parse(fmt::format("\"{}\"", text));
  if (!parsed.is_string()) FailUnreadable(text);
  return std::move(parsed.get_ref<std::string&>());
}

}  // namespace

std::string StatusResultOf(std::string_view reply) {
  json envelope = ParseReply(reply);
  return envelope.is_discarded() ? "" : ResultOf(std::move(envelope), reply);
}

void CheckReply(std::string_view reply) { InnerObject(reply); }

// The local file goes on a success, and with it our only copy, so any word of an error is taken for one.
void CheckUploadReply(std::string_view reply) {
  const json inner = InnerObject(reply, true);
  if (reply.empty()) return;
  const json envelope = ParseReply(reply);
  for (const json* part : {&envelope, &inner}) {
    if (std::optional<std::string> error = ErrorWithin(*part)) throw StoreError(*error);
  }
  if (!envelope.contains("result") && !envelope.empty()) {
    throw StoreError("The reply of the web service confirms no upload: " + Shown(reply));
  }
}

std::optional<std::string> MemberOfReply(std::string_view reply, const std::string& name) {
  json inner = InnerObject(reply);
  return TakeMember(inner, name, reply);
}

bool SaveFileOfReply(std::string_view reply, File& target) {
  FileReplyWriter writer(target);
  writer.Add(reply);
  return writer.Finish();
}

void FileReplyWriter::Add(std::string_view piece, bool size_told) {
  size_ += piece.size();
  size_told_ = size_told;
  if (size_ <= kLongestReply) {
    whole_ += piece;
  } else {
    std::string().swap(whole_);
  }
  if (part_ == Part::Head) return AddToHead(piece);
  if (part_ == Part::File) return AddToFile(piece);
  Keep(tail_, piece);
}

/// Parsing the file's text along with the rest would hold it in memory four times over, so it is found where it lies
/// in the reply, still escaped twice, and decoded on the way. Finish confirms that it was the right text.
void FileReplyWriter::AddToHead(std::string_view piece) {
  const std::size_t back = kFileName.size() + kLongestEscape;
  const std::size_t from = head_.size() > back ? head_.size() - back : 0;
  Keep(head_, piece);
  const std::size_t name = head_.find(kFileName, from);
  const std::size_t opening = name == kNone ? kNone : head_.find('"', name + kFileName.size());
  if (opening == kNone) return;
  const std::string rest = head_.substr(opening + 1);
  head_.resize(opening + 1);
  part_ = Part::File;
  AddToFile(rest);
}

void FileReplyWriter::AddToFile(std::string_view piece) {
  // Only a run of backslashes stays here, which no file's text holds for long.
  Keep(pending_, piece);
  const std::size_t closing = pending_.find('"');
  if (closing != kNone) {
    if (closing == 0 || pending_[closing - 1] != '\\') FailUnreadable(head_ + pending_);
    Keep(tail_, std::string_view(pending_).substr(closing - 1));
    pending_.resize(closing - 1);
    Decode(pending_);
    pending_.clear();
    part_ = Part::Tail;
    return;
  }
  // Up to the last run of backslashes, unless none lies near the end: an escape may not yet be whole.
  std::size_t end = pending_.size();
  const std::size_t last = pending_.find_last_of('\\');
  if (last != kNone && pending_.size() - last <= kLongestEscape) {
    end = pending_.find_last_not_of('\\', last);
    end = end == kNone ? 0 : end + 1;
  }
  Decode(std::string_view(pending_).substr(0, end));
  pending_.erase(0, end);
}

void FileReplyWriter::Decode(std::string_view escaped) {
  if (!escaped.empty()) Write(decoder_.Add(Unescaped(Unescaped(escaped))));
}

void FileReplyWriter::Write(std::string_view bytes) {
  ceiling_.Count(bytes.size(), size_told_);
  target_.Write(bytes);
}

void FileReplyWriter::Keep(std::string& part, std::string_view piece) const {
  if (part.size() + piece.size() > kLongestReply) {
    throw StoreError(fmt::format("The reply of the web service is longer than {} MB.", kLongestReply >> 20));
  }
  part += piece;
}

bool FileReplyWriter::Finish() {
  if (part_ == Part::File) FailUnreadable(head_);
  if (part_ == Part::Head) {
    const std::optional<std::string> text = MemberOfReply(head_, "file");
    if (text) Write(DecodeBase64(*text));
    return text.has_value();
  }
  // With a mark in the file's place, the parser checks the rest.
  const std::string rest = head_ + "@" + tail_;
  if (!Parse(rest).is_discarded() && MemberOfReply(rest, "file") == "@") {
    Write(decoder_.Finish());
    return true;
  }
  if (size_ > kLongestReply) FailUnreadable(rest);
  target_.Empty();
  part_ = Part::Head;
  head_ = std::move(whole_);
  return Finish();
}

}  // namespace rvx
