#include "data/manager/steps.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr std::size_t kWidth = 4;
// A code of 10000 or more was once written with five digits. Only a file whose codes all have five can be read.
constexpr std::size_t kWideWidth = 5;

std::string_view Take(std::string_view& text, std::size_t count) {
  const std::string_view taken = text.substr(0, count);
  text.remove_prefix(taken.size());
  return taken;
}

/// The message must not repeat the text, which is as good as the password.
int ReadCode(std::string_view digits) {
  if (!IsDigits(digits)) throw Exception("The stored database password is not in the scrambled form");
  return StrToInt(digits);
}

/// Five when the codes, the key text and its length at the end fill `rest` only with five digits a code.
std::size_t CodeWidth(std::string_view rest, std::size_t length) {
  const std::string_view tail = rest.substr(rest.size() - std::min(kWidth, rest.size()));
  if (length == 0 || tail.size() < kWidth || !IsDigits(tail)) return kWidth;
  const auto key_length = static_cast<std::size_t>(StrToInt(tail));
  return rest.size() == kWideWidth * length + key_length + kWidth ? kWideWidth : kWidth;
}

/// UTF-8 of UTF-16 units, in which a pair of surrogates stands for one character.
std::string FromUnits(std::u16string_view units) {
  std::u32string characters;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    const bool pair =
        unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    characters += pair ? 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00) : unit;
  }
  return EncodeUtf8(characters);
}

std::string Unmix(std::string_view key, std::string_view codes, std::size_t width) {
  std::u16string units;
  for (std::size_t i = 0; codes.size() >= width; ++i) {
    const auto digit = static_cast<unsigned char>(i < key.size() ? key[i] : '0');
    units += static_cast<char16_t>(ReadCode(Take(codes, width)) - digit);
  }
  return FromUnits(units);
}

std::string Unscramble(std::string_view stored) {
  const std::size_t length = ReadCode(Take(stored, kWidth));
  const std::size_t width = CodeWidth(stored, length);
  const std::string_view codes = Take(stored, width * length);
  stored.remove_suffix(std::min(kWidth, stored.size()));
  return Unmix(stored, codes, width);
}

std::string DefaultPassword(const TGeneralFunctions& gf) {
  return gf.LocalProps.Child("defaultpwd") ? gf.GetRegistry("defaultpwd") : "zqx";
}

/// `user` as the settings write it: the whole of `dbuser` or its part before the first "\".
std::string AsWritten(const TConnection& connection, const std::string& user) {
  const std::string& written = connection.DbUser;
  const std::string part = written.substr(0, written.find('\\'));
  if (LowerCase(written) == user) return written;
  return LowerCase(part) == user ? part : user;
}

/// The user's file, named in any case, for a name may have been written on a system that ignores case. The name as the
/// settings write it comes first, then in lower case, then of the others the first in order.
std::optional<fs::path> FindPasswordFile(const fs::path& folder, const TConnection& connection,
                                         const std::string& user) {
  const std::string folded = FoldCase(user + ".pwd");
  for (const std::string& name : {AsWritten(connection, user) + ".pwd", folded}) {
    if (FileExists(folder / name)) return folder / name;
  }
  std::optional<std::string> found;
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (!entry.is_folder && FoldCase(entry.name) == folded && (!found || entry.name < *found)) found = entry.name;
  }
  if (!found) return std::nullopt;
  return folder / *found;
}

std::optional<std::string> PasswordFile(const TDBManager& dbm, const std::string& user) {
  const std::optional<fs::path> file = FindPasswordFile(LocalPath(dbm.gf->exepath), *dbm.Connection, user);
  if (!file) return std::nullopt;
  return Trim(WithoutByteOrderMark(ReadFile(*file)));
}

}  // namespace

std::string TDBManager::Get_Password(std::string_view dtid, std::string_view mid) { return Unmix(dtid, mid, kWidth); }

std::string FindLoginPassword(TDBManager& dbm, const std::string& user) {
  const TGeneralFunctions& gf = *dbm.gf;
  const TConnection& connection = *dbm.Connection;
  if (IsManagerTool(gf)) return connection.PWord;
  if (gf.IsService && connection.DbType != "postgre") {
    dbm.dbpwd = gf.ConnectRestDll ? PasswordFile(dbm, user).value_or("") : connection.PWord;
    return dbm.dbpwd.empty() ? DefaultPassword(gf) : Unscramble(dbm.dbpwd);
  }
  if (const auto stored = PasswordFile(dbm, user)) return stored->empty() ? "" : Unscramble(*stored);
  return IsDigits(connection.PWord) ? Unscramble(connection.PWord) : DefaultPassword(gf);
}

}  // namespace rvx
