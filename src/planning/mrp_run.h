#pragma once

#include <functional>
#include <string>

#include "platform/date_time.h"

namespace rvx {

class TQrProvider;

/// A material-requirements planning run: explodes the demands of a date range over their bill-of-materials trees,
/// nets them against stock and scheduled receipts, and leaves the plan in MRPTABLE.
class TMRPRun {
 public:
  /// The provider must outlive the run.
  explicit TMRPRun(TQrProvider& provider) : qrn(provider) {}

  /// Empties MRPTABLE first. A failure throws and leaves the rows that were written so far, none of them netted.
  void RunMRP();

  TQrProvider& qrn;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  /// Kept for the creator. The run reports no progress.
  std::function<void(const std::string&)> SetProgress;
};

}  // namespace rvx
