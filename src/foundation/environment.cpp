#include "foundation/environment.h"

#include "foundation/text.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/ini_text.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

fs::path BesideProgram(std::string_view name) { return ProgramFile().parent_path() / LocalPath(name).relative_path(); }

std::string TextOrNothing(const fs::path& file) {
  return FileExists(file) ? std::string(WithoutByteOrderMark(ReadFile(file))) : std::string();
}

}  // namespace

std::string GetUserFromWindows() { return UserName().value_or("Unknown"); }

std::string GetLocalSystemName() { return Trim(HostName()); }

std::string GetRealExeName() { return ProgramFile(); }

std::string GetIP() { return HostAddress(); }

double GetNumericVerNo(std::string_view version) {
  std::string digits;
  for (int part = 1; part <= 4; ++part) digits += LeftPad(GetNthString(version, part, '.'), 2, '0');
  return StrToFloat(digits);
}

std::string IRead(std::string_view ini_name, std::string_view section, std::string_view key) {
  return IniText(TextOrNothing(BesideProgram(ini_name))).Read(section, key);
}

void IWrite(std::string_view ini_name, std::string_view section, std::string_view key, std::string_view value) {
  const fs::path file = BesideProgram(ini_name);
  IniText ini(TextOrNothing(file));
  ini.Write(section, key, value);
  WriteFileAtomically(file, ini.Text());
}

std::string ReadListFile(const fs::path& file, std::string_view key) {
  return ValueOfName(SplitLines(TextOrNothing(file)), key).value_or("");
}

}  // namespace rvx
