// GoogleTest with one QApplication, on the platform CTest names (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The windows open files with letters beyond ASCII: a UTF-8 locale of the
  // tests' own unless the caller names one (QApplication applies it).
  setenv("LC_ALL", "C.UTF-8", 0);
  // Listing the tests needs no display.
  std::unique_ptr<QApplication> app;
  if (!GTEST_FLAG_GET(list_tests)) app = std::make_unique<QApplication>(argc, argv);
  return RUN_ALL_TESTS();
}
