// TXDS: stored procedures.

#include <algorithm>

#include "data/dataset.h"
#include "data/dataset/dataset_state.h"

namespace rvx {
namespace {

StringList FieldsUpToEmpty(std::string_view list, std::string_view separator) {
  StringList fields = Split(list, separator);
  fields.erase(std::find(fields.begin(), fields.end(), ""), fields.end());
  return fields;
}

}  // namespace

std::string TXDS::StoredProcExec(std::string_view spName, std::string_view invars, std::string_view outvars) {
  const ClientStack& stack = state_->Query().stack();
  DatabaseLink& link = state_->link;
  std::string name(spName);
  if (!stack.ado) name = link.gf.lowercase_tablenames ? LowerCase(name) : UpperCase(name);
  const StringList inputs = FieldsUpToEmpty(invars, "~");
  const StringList outputs = FieldsUpToEmpty(outvars, ",");
  std::string result;
  try {
    const StringList values = link.Recovering([&] { return link.CallProcedure(name, inputs, outputs.size()); });
    for (std::size_t i = 0; i < outputs.size() && i < values.size(); ++i) result += outputs[i] + "=" + values[i] + "~";
  } catch (const Exception& error) {
    link.Log(stack.stored_procedure, error.what());
    link.Trace("Error in stored procedure : {}", name);
    link.Trace("Error Message : {}", error.what());
  }
  return result;
}

}  // namespace rvx
