#include "data/client_dataset.h"

#include "platform/error.h"

namespace rvx {

void TClientDataSet::SetActive(bool value) {
  if (!value) {
    Close();
  } else if (!Active()) {
    Attached().Load();
  }
}

std::int64_t TClientDataSet::Execute() { return Attached().ExecuteCommand(); }

TClientDataSet::Provider& TClientDataSet::Attached() const {
  if (!provider_) throw Exception("The client dataset has no data provider");
  return *provider_;
}

}  // namespace rvx
