#include "platform/net/base64.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace rvx {
namespace {

TEST(Base64, PadsInOneLineAndDecodesBack) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"\xFB\xFF\xFF", "+///"},
                                                       {std::string(90, '\0'), std::string(120, 'A')}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(EncodeBase64(bytes), text);
    EXPECT_EQ(DecodeBase64(text), bytes);
  }
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYmE=\r\n"), "fooba");
}

TEST(Base64, RefusesADamagedText) {
  for (const char* text : {"Zm9vY", "Zm9v-YmFy", "Zm9v*mFy", "Zg==Zg==", "<html>"}) {
    EXPECT_THROW(DecodeBase64(text), EConvertError) << text;
  }
}

}  // namespace
}  // namespace rvx
