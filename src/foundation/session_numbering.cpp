#include <cmath>

#include "foundation/session.h"
#include "foundation/text.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

/// The digits that the site number and the running number of a record id share.
constexpr int kSiteAndRunningDigits = 11;

std::string Digits(double number, int width = 0) { return LeftPad(std::to_string(Trunc(number)), width, '0'); }

int DigitCount(double number) { return static_cast<int>(Digits(number).size()); }

}  // namespace

void TGeneralFunctions::SetConnectVariables() {
  LenMaxSiteNo = DigitCount(MaxSiteNo);
  MaxConnectNo = 9999;
  MaxLastNo = std::round(std::pow(10, kSiteAndRunningDigits - LenMaxSiteNo)) - 1;
  MaxRecid = DigitCount(MaxConnectNo) + LenMaxSiteNo + DigitCount(MaxLastNo);
}

std::string TGeneralFunctions::NowString(TDateTime now) {
  const std::string stamp = FormatDateTime("yyyymmddhhnnss", now);
  nownum = stamp == lastnowstring ? nownum + 1 : 1;
  lastnowstring = stamp;
  return stamp + Digits(nownum, 4) + Digits(SesCount, 4) + Digits(SiteNo, LenMaxSiteNo);
}

std::string TGeneralFunctions::GetNumber() { return Digits(SesCount, 3) + Digits(++GlobalSerialNo, 5); }

double TGeneralFunctions::GenerateNumber() { return StrToFloat(GetNumber()); }

}  // namespace rvx
