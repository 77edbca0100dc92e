#pragma once

// Automatic numbers from the table SEQUENCE. Drawing one is atomic across clients on every kind of database, and
// joins a transaction that the caller holds. Database failures throw.

#include <string>

#include "foundation/session_state.h"

namespace rvx {

class TQrProvider;

/// The record's prefix and the next number of its sequence, or of its prefixed series when it has a PrefixField.
/// Empty when there is no such sequence.
std::string GetNextSequence(const TAutoGenRec& arec, TQrProvider& qrn);
/// The same from the series of the record's prefix, which its first use creates.
std::string GetPrefixFieldValue(const TAutoGenRec& arec, TQrProvider& qrn);
/// What was generated earlier for the record's parent field; empty when nothing was.
std::string FindParentAutoGenValue(const TAutoGenRec& arec, const TQrProvider& qrn);

}  // namespace rvx
