#include "platform/name_locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/temp_folder.h"

namespace rvx::test {
namespace {

TEST(NameLocks, AWaiterGetsTheNameOnceItsHolderLetsGo) {
  const TempFolder folder;
  NameLocks holder(folder / "sub" / "lock");
  NameLocks waiter(folder / "sub" / "lock");
  std::optional<NameLocks::Lock> held = holder.TryLock("list.iviews");
  ASSERT_TRUE(held);
  EXPECT_FALSE(waiter.TryLock("list.iviews"));
  EXPECT_TRUE(waiter.TryLock("list.tstructs"));

  std::atomic<bool> got = false;
  std::thread waiting([&] {
    const NameLocks::Lock lock = waiter.WaitFor("list.iviews");
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(got);
  held.reset();
  waiting.join();
  EXPECT_TRUE(got);
  EXPECT_TRUE(holder.TryLock("list.iviews"));
}

}  // namespace
}  // namespace rvx::test
