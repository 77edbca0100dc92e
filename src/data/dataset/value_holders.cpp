#include "data/value_holders.h"

#include "data/connection.h"
#include "foundation/session.h"
#include "foundation/sql_text.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {

int ValueHolder::AsInteger() const { return value.empty() ? 0 : StrToInt(value); }
double ValueHolder::AsFloat() const { return value.empty() ? 0 : StrToFloat(value); }
TDateTime ValueHolder::AsDate() const { return StrToDate(value.empty() ? gf_.DummyDate : value); }
TDateTime ValueHolder::AsDateTime() const { return value.empty() ? AsDate() : StrToDateTime(value); }

void ValueHolder::SetAsString(std::string_view text) {
  value = text;
  if (XSetValue) XSetValue(name, value);
}

void ValueHolder::SetAsInteger(int number) { SetAsString(std::to_string(number)); }
void ValueHolder::SetAsFloat(double number) { SetAsString(FloatToStr(number)); }
void ValueHolder::SetAsDate(TDateTime date) { SetAsString(DateToStr(date)); }

bool TXField::AsBoolean() const { return SameText(value, "t"); }
void TXField::SetAsBoolean(bool flag) { value = flag ? "t" : "f"; }
void TXField::SetAsDateTime(TDateTime moment) { SetAsString(ConvertToDBDateTime(connection_.DbType, moment)); }

void TXParam::SetAsDateTime(TDateTime moment) { SetAsString(gf_.DateLiteral(connection_.DbType, moment)); }

}  // namespace rvx
