// A password file, and the way of a password through the scrambling and back.

#include <cstdlib>

#include "data/manager/steps.h"
#include "foundation/password.h"
#include "fuzz.h"

void rvx::Fuzz(std::string_view input) {
  static TDBManager dbm;
  static TConnection connection;
  dbm.Connection = &connection;

  const std::string plain = ToHex(input.substr(0, 40));
  WriteFile("user.pwd", EncryptPwd(plain));
  if (FindLoginPassword(dbm, "user") != plain) std::abort();
  WriteFile("user.pwd", input);
  FindLoginPassword(dbm, "user");
}
