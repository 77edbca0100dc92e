#pragma once

#include <string_view>

#include "expr/evaluator.h"
#include "platform/error.h"

namespace rvx {

/// What `attempt` answers or, when it throws, `fallback`, with the failure logged under `routine`.
template <typename Attempt>
auto WithFallback(const TEVAL& evaluator, std::string_view routine, std::invoke_result_t<Attempt> fallback,
                  const Attempt& attempt) {
  try {
    return attempt();
  } catch (const Exception& error) {
    evaluator.LogError(routine, error.what());
    return fallback;
  }
}

}  // namespace rvx
