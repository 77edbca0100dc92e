#include "provider/provider.h"

#include "provider/provider_state.h"

namespace rvx {

TQrProvider::TQrProvider(TDBManager& pdbm) : dbm(pdbm), state_(std::make_unique<ProviderState>(pdbm)) {}

TQrProvider::~TQrProvider() = default;

}  // namespace rvx
