#include "data/dataset.h"

#include <algorithm>

#include "data/dataset/dataset_state.h"

namespace rvx {
namespace {

template <typename Form>
Form& Required(std::optional<Form>& form) {
  if (!form) throw Exception("This operation needs a connection with the driver ado or dbx");
  return *form;
}

std::string TypeLetterOf(TFieldType type) {
  constexpr TFieldType kNumbers[] = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftLargeint, ftFMTBcd};
  constexpr TFieldType kDates[] = {ftDate, ftTime, ftDateTime, ftTimeStamp};
  if (std::ranges::count(kNumbers, type) != 0) return "n";
  return std::ranges::count(kDates, type) != 0 ? "d" : "c";
}

TXField& Fill(TXField& holder, std::string_view name, const TField& field) {
  holder.name = name;
  holder.value = field.AsString();
  holder.DataType = field.DataType;
  holder.DataSize = field.DataSize;
  return holder;
}

}  // namespace

QueryBackEnd& DatasetState::Query() { return Required(query); }

BackEnd& DatasetState::Statements() { return remote ? *remote : Rows(); }

BackEnd& DatasetState::Rows() {
  if (buffered) return *buffered;
  if (query) return *query;
  return Required(remote);
}

TXDS::TXDS(std::string_view SName, TConnection* c, TGeneralFunctions& gfun) : Connection(c) {
  SetName(SName);
  if (!c) {
    throw Exception("Database connection not established. Please varify connection parameters and DB connectivity");
  }
  state_ = std::make_unique<DatasetState>(*c, gfun);
  if (const ClientStack* stack = FindClientStack(c->Driver)) {
    QueryBackEnd& query = state_->query.emplace(*stack, state_->link);
    state_->xfield.XSetValue = [](const std::string& name, const std::string&) {
      throw Exception("Field '" + name + "' cannot be modified: the dataset is not in edit or insert mode");
    };
    state_->XParam.XSetValue = [&query](const std::string& name, const std::string& value) {
      query.params().ParamByName(name).SetAsString(value);
    };
  } else if (gfun.RemoteLogin) {
    state_->remote.emplace(CDS, state_->link);
  }
  state_->datasets->insert(this);
}

TXDS::~TXDS() { state_->datasets->erase(this); }

void TXDS::SetName(std::string_view name) {
  if (!name.empty() && !IsIdentifier(name)) throw Exception(QuotedStr(name) + " is not a valid dataset name");
  name_ = name;
}

void TXDS::SetBuffered(bool value) {
  fcds_ = value;
  if (!value) return;
  if (!CDS) CDS = std::make_unique<TClientDataSet>(Command(*Connection));
  if (state_->link.gf.RemoteLogin) {
    if (!state_->remote) state_->remote.emplace(CDS, state_->link);
  } else if (state_->query && !state_->buffered) {
    state_->buffered.emplace(*CDS, *state_->query, state_->link);
  }
}

const std::string& TXDS::SqlText() const { return state_->Query().command().text(); }
void TXDS::SetSqlText(std::string_view text) { state_->Query().SetText(text); }
StringList TXDS::SQL() const { return SplitLines(SqlText()); }
void TXDS::SetSQL(const StringList& lines) { SetSqlText(Join(lines, "\r\n")); }

bool TXDS::Active() const { return state_->Query().rows().Active(); }

void TXDS::SetActive(bool value) {
  if (!value) {
    state_->Query().Close();
  } else if (!Active()) {
    state_->Query().Fetch();
  }
}

std::int64_t TXDS::RowsAffected() const { return state_->link.rows_affected(); }

bool TXDS::eof() const { return state_->Query().rows().Eof(); }
bool TXDS::isempty() const { return state_->Query().rows().IsEmpty(); }
void TXDS::first() { state_->Query().rows().First(); }
void TXDS::next() { state_->Query().rows().Next(); }

const std::vector<TField>& TXDS::Fields() const {
  static const std::vector<TField> none;
  return state_->query ? state_->query->rows().Fields() : none;
}

TXField& TXDS::fieldbyname(std::string_view s) {
  return Fill(state_->xfield, s, state_->Query().rows().FieldByName(s));
}

TXField* TXDS::findfield(std::string_view s) {
  const TField* field = state_->Query().rows().FindField(s);
  return field ? &Fill(state_->xfield, s, *field) : nullptr;
}

std::string TXDS::GetFieldType(std::string_view fname) { return TypeLetterOf(fieldbyname(fname).DataType); }

TXParam& TXDS::parambyname(std::string_view s) {
  const TParam& param = state_->Query().params().ParamByName(s);
  TXParam& holder = state_->XParam;
  holder.name = s;
  holder.value = param.AsString();
  holder.DataType = param.DataType;
  return holder;
}

void TXDS::AssignParam(int ParamNo, std::string_view ParamValue, std::string_view ParamType) {
  state_->Statements().AssignParam(ParamNo, ParamValue, ParamType);
}

const StringList& TXDS::GetParamNames() {
  ParamNames = state_->query ? state_->query->params().Names() : StringList();
  return ParamNames;
}

void TXDS::ClearParams() {
  if (!fcds_) return;
  for (int position = 0; position < CDS->Params().Count(); ++position) CDS->Params()[position].Bound = false;
}

std::string TXDS::Quote(std::string_view TableName) const {
  return state_->Query().stack().ado ? QuotedStr(TableName) : std::string(TableName);
}

}  // namespace rvx
