#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace rvx::test {

/// A test with real widgets that need no display.
class Offscreen : public testing::Test {
 private:
  bool chosen_ = qputenv("QT_QPA_PLATFORM", "offscreen");
  int argument_count_ = 0;
  QApplication application_{argument_count_, nullptr};
};

}  // namespace rvx::test
