#include "expr/sequences.h"

#include <fmt/core.h>

#include <optional>

#include "data/all_or_nothing.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/db_manager.h"
#include "expr/evaluator.h"
#include "foundation/session.h"
#include "foundation/text.h"
#include "platform/numbers.h"
#include "platform/sql/sql_literal.h"
#include "provider/provider.h"

namespace rvx {
namespace {

template <typename Work>
std::string Atomically(TDBManager& dbm, Work work) {
  AllOrNothing unit(dbm);
  std::string value = work();
  unit.Commit();
  return value;
}

struct NextNumber {
  int number;
  int digits;

  std::string After(const std::string& prefix) const { return prefix + LeftPad(std::to_string(number), digits, '0'); }
};

/// One row of the table SEQUENCE. It is used inside an atomic unit, which holds its lock.
class SequenceRow {
 public:
  enum class Key { Active, Prefix };

  SequenceRow(const TAutoGenRec& record, TQrProvider& provider, Key key)
      : record_(record), provider_(provider), gf_(*provider.dbm.gf), kind_(provider.dbm.Connection->DbType) {
    where_ = fmt::format("{} and {} and {}", Equals("TRANSTYPE", record.Transid), Equals("FIELDNAME", record.FieldName),
                         key == Key::Active ? "ACTIVESEQUENCE = 'T'" : Equals("prefix", record.Prefix));
  }

  /// Locks the row and reads it as it is once the lock is ours. None when there is no such row.
  std::optional<NextNumber> Lock() const {
    // This kind has no lock clause, so a write that changes nothing takes the lock.
    if (kind_ == "access") SetLastNo("lastno");
    const std::string table = UpperCase(record_.Schema) + "SEQUENCE";
    const auto query = provider_.dbm.GetXDS();
    query->SetSqlText(kind_ == "ms sql" ? fmt::format("Select * FROM {} {} WHERE {}", table, gf_.forupdate, where_)
                                        : fmt::format("Select * FROM {} WHERE {}{}", table, where_, LockClause()));
    query->open();
    if (query->isempty()) return std::nullopt;
    const int number = StrToInt(query->fieldbyname("lastno").AsString());
    return NextNumber{number, query->fieldbyname("noofdigits").AsInteger()};
  }

  std::string Take(const NextNumber& next) const {
    SetLastNo(std::to_string(next.number + 1LL));
    return next.After(record_.Prefix);
  }

  /// Creates the row with `first` already taken. False when another client has just created it.
  bool Create(const NextNumber& first) const {
    TDBManager& dbm = provider_.dbm;
    const std::string insert = fmt::format(
        "insert into {}SEQUENCE(sequenceid, prefix,transtype,fieldname,activesequence,description,prefixfield,lastno,"
        "noofdigits) values({},{},{},{},'F','~dynamic prefix','',{},{})",
        UpperCase(record_.Schema), FloatToStr(dbm.Gen_id(dbm.Connection)), SqlLiteral(kind_, record_.Prefix),
        SqlLiteral(kind_, record_.Transid), SqlLiteral(kind_, record_.FieldName), first.number + 1LL, first.digits);
    try {
      // A unit of its own, because PostgreSQL would refuse everything else in the unit where a statement failed.
      Atomically(dbm, [&] { return provider_.ExecSQL(insert, "", "", false).Xml(); });
      return true;
    } catch (const SqlError& failure) {
      gf_.LogFailure("uParse", "GetPrefixFieldValue", failure.what());
      if (failure.IsDuplicateKey() || ContainsText(failure.what(), "unique")) return false;
      throw;
    }
  }

 private:
  std::string Equals(std::string_view column, std::string_view text) const {
    return fmt::format("{}({})={}", gf_.SQLLower, column, SqlLiteral(kind_, LowerCase(text)));
  }

  std::string LockClause() const { return kind_ == "access" ? "" : gf_.forupdate; }

  void SetLastNo(std::string_view value) const {
    provider_.ExecSQL(fmt::format("update {}sequence set lastno = {} where {}", record_.Schema, value, where_), "", "",
                      false);
  }

  const TAutoGenRec& record_;
  TQrProvider& provider_;
  TGeneralFunctions& gf_;
  std::string kind_;
  std::string where_;
};

NextNumber FirstOfSeries(const TAutoGenRec& record) {
  const std::string number = GetNthString(record.PrefixField, 2);
  const std::string digits = GetNthString(record.PrefixField, 3);
  return {number.empty() ? 1 : StrToInt(number), digits.empty() ? 0 : StrToInt(digits)};
}

}  // namespace

std::string GetNextSequence(const TAutoGenRec& arec, TQrProvider& qrn) {
  return Atomically(qrn.dbm, [&]() -> std::string {
    const SequenceRow row(arec, qrn, arec.Active ? SequenceRow::Key::Active : SequenceRow::Key::Prefix);
    const std::optional<NextNumber> next = row.Lock();
    if (!next) return "";
    return arec.PrefixField.empty() ? row.Take(*next) : GetPrefixFieldValue(arec, qrn);
  });
}

std::string GetPrefixFieldValue(const TAutoGenRec& arec, TQrProvider& qrn) {
  return Atomically(qrn.dbm, [&]() -> std::string {
    const SequenceRow row(arec, qrn, SequenceRow::Key::Prefix);
    std::optional<NextNumber> next = row.Lock();
    if (!next) {
      const NextNumber first = FirstOfSeries(arec);
      if (row.Create(first)) return arec.Prefix.empty() ? "" : first.After(arec.Prefix);
      next = row.Lock();
    }
    return next && !arec.Prefix.empty() ? row.Take(*next) : "";
  });
}

std::string FindParentAutoGenValue(const TAutoGenRec& arec, const TQrProvider& qrn) {
  for (const TAutoGenRec& other : qrn.dbm.gf->AutoGenData) {
    if (other.Transid == arec.ParentTransid && other.FieldName == arec.ParentFldName) return other.Value;
  }
  return "";
}

void TEVAL::AutoGenPost(TAutoGenRec& arec, TQrProvider& provider) {
  // One unit, so that a number is not used up by a row that could not be written.
  arec.Value = Atomically(provider.dbm, [&] {
    std::string value = arec.RType == "auto" ? GetNextSequence(arec, provider) : FindParentAutoGenValue(arec, provider);
    const auto row = provider.dbm.GetXDS();
    row->Edit(arec.Schema + arec.TableName, arec.TableName + "id=" + FloatToStr(arec.RecordId));
    row->Submit(arec.FieldName, value, "c");
    row->Post();
    // A remote login cannot tell how many rows a write matched.
    if (row->RowsAffected() == 0 && !provider.dbm.gf->RemoteLogin) {
      throw Exception(fmt::format("There is no row of {} to number", arec.Schema + arec.TableName));
    }
    return value;
  });
}

}  // namespace rvx
