#include "data/manager/steps.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr std::size_t kWidth = 4;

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

std::string Unscramble(std::string_view stored) {
  const std::size_t length = ReadCode(Take(stored, kWidth));
  const std::string_view codes = Take(stored, kWidth * length);
  stored.remove_suffix(std::min(kWidth, stored.size()));
  return TDBManager::Get_Password(stored, codes);
}

std::string DefaultPassword(const TGeneralFunctions& gf) {
  return gf.LocalProps.Child("defaultpwd") ? gf.GetRegistry("defaultpwd") : "zqx";
}

std::optional<std::string> PasswordFile(const TGeneralFunctions& gf, const std::string& user) {
  const fs::path file = LocalPath(gf.exepath) / (user + ".pwd");
  if (!FileExists(file)) return std::nullopt;
  return Trim(WithoutByteOrderMark(ReadFile(file)));
}

}  // namespace

std::string TDBManager::Get_Password(std::string_view dtid, std::string_view mid) {
  std::u32string password;
  for (std::size_t i = 0; mid.size() >= kWidth; ++i) {
    const auto key = static_cast<unsigned char>(i < dtid.size() ? dtid[i] : '0');
    password += static_cast<char16_t>(ReadCode(Take(mid, kWidth)) - key);
  }
  return EncodeUtf8(password);
}

std::string FindLoginPassword(TDBManager& dbm, const std::string& user) {
  const TGeneralFunctions& gf = *dbm.gf;
  const TConnection& connection = *dbm.Connection;
  if (IsManagerTool(gf)) return connection.PWord;
  if (gf.IsService && connection.DbType != "postgre") {
    dbm.dbpwd = gf.ConnectRestDll ? PasswordFile(gf, user).value_or("") : connection.PWord;
    return dbm.dbpwd.empty() ? DefaultPassword(gf) : Unscramble(dbm.dbpwd);
  }
  if (const auto stored = PasswordFile(gf, user)) return stored->empty() ? "" : Unscramble(*stored);
  return IsDigits(connection.PWord) ? Unscramble(connection.PWord) : DefaultPassword(gf);
}

}  // namespace rvx
