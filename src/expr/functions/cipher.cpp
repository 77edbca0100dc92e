#include "foundation/cipher.h"

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "foundation/md5.h"
#include "foundation/session.h"

namespace rvx::builtin {
namespace {

/// What sites without the setting have enciphered their stored values with.
constexpr std::string_view kDefaultCipherKey = "5E0F93C1A8B6D2E47F10C9B3E5A8D6F2";

std::string PassText(const FunctionCall& call) {
  const std::string setting = call.eval.gf.GetRegistry("cipherkey");
  return setting.empty() ? std::string(kDefaultCipherKey) : setting;
}

}  // namespace

std::string ConvertMD5(const FunctionCall& call) {
  TMD5 digest;
  digest.Update(call.Text(0));
  return LowerCase(digest.AsString());
}

std::string EncryptStr(const FunctionCall& call) { return EncryptText(call.TextOrVariable(0), PassText(call)); }

std::string DecryptStr(const FunctionCall& call) {
  return rvx::Trim(DecryptText(call.TextOrVariable(0), PassText(call)));
}

}  // namespace rvx::builtin
