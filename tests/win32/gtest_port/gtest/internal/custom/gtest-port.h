// GoogleTest for the win32-threads variant of MinGW's GCC, whose library has
// no std::mutex: GoogleTest's one use of it, Notification, built on an
// atomic flag instead. GoogleTest's own Windows locks serve the rest.
#ifndef VEYRANT_GTEST_CUSTOM_PORT_H_
#define VEYRANT_GTEST_CUSTOM_PORT_H_

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

// Lets threads that GoogleTest starts wait for their go; our tests start none.
class Notification {
public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal

#endif  // VEYRANT_GTEST_CUSTOM_PORT_H_
