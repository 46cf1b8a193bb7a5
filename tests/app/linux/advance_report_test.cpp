// The window's first report, built in a forked child: taken only when it
// came whole, so that the window builds its own whenever it did not.
#include "app/advance_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell.h"

namespace {

using veyrant::AdvanceReport;
using veyrant::ReportState;

TEST(AdvanceReport, TakenOnlyWhenItCameWhole) {
  // Every byte a report or a computer name may hold, and more than a pipe holds.
  const ReportState whole{"[General]\r\n" + std::string("a\0b:7:", 6) + std::string(200000, 'x'),
                          "N\xC3\xA4me:1"};
  struct Case {
    std::function<ReportState()> build;
    std::chrono::milliseconds deadline;
    std::optional<ReportState> taken;
    const char* why;
  };
  const Case cases[] = {
      {[&] { return ReportState(whole); }, std::chrono::seconds(30), whole,
       "sent whole: byte for byte"},
      {[]() -> ReportState {
         ::raise(SIGKILL);
         return {};
       },
       std::chrono::seconds(30), std::nullopt, "killed by a signal while it built"},
      {[]() -> ReportState {
         for (;;) ::pause();
       },
       std::chrono::milliseconds(300), std::nullopt, "still building at the deadline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    AdvanceReport advance(c.build, c.deadline);
    const auto taken = advance.Take();
    ASSERT_EQ(taken.has_value(), c.taken.has_value());
    if (!taken) continue;
    EXPECT_EQ(taken->ReportText, c.taken->ReportText);
    EXPECT_EQ(taken->LastComputerName, c.taken->LastComputerName);
  }
}

// The texts come back as they were sent, however many and whatever they
// hold: the framing has no byte of its own that a text may not.
TEST(ChildWork, TheTextsComeBackAsSent) {
  std::vector<std::string> texts{"", std::string("a\0b", 3), "7:x", "0:", "last"};
  auto child = veyrant::StartChildWork([&] { return texts; }, std::chrono::seconds(30));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Take(), std::optional(texts));
}

// The child writes nothing where we do and holds none of our files, pipes
// or sockets: what it has open is what it tells.
TEST(AdvanceReport, TheChildHoldsNoDescriptorOfOurs) {
  int ours[2];
  ASSERT_EQ(::pipe(ours), 0);  // inherited by any child that keeps what it got
  AdvanceReport advance([] {
    namespace fs = std::filesystem;
    ReportState state;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      const std::string target = fs::read_symlink(fd.path()).string();
      if (!target.starts_with("/proc/")) state.ReportText += target + "\n";  // the listing's own
    }
    return state;
  });
  const auto taken = advance.Take();
  ::close(ours[0]);
  ::close(ours[1]);
  ASSERT_TRUE(taken);
  std::vector<std::string> open;
  for (std::string_view rest = taken->ReportText; !rest.empty();
       rest.remove_prefix(rest.find('\n') + 1))
    open.emplace_back(rest.substr(0, rest.find('\n')));
  std::sort(open.begin(), open.end());
  ASSERT_EQ(open.size(), 4u) << taken->ReportText;
  EXPECT_EQ(open[0], "/dev/null") << "standard input, output and error";
  EXPECT_EQ(open[2], "/dev/null");
  EXPECT_TRUE(open[3].starts_with("pipe:")) << "the answer's pipe alone";
}

// The window's first report comes from a child, which is then ended: it
// must not stay a zombie for the window's life.
TEST(AdvanceReport, TheChildIsReapedOnceTaken) {
  const std::set<pid_t> before = veyrant::testing::ChildrenOf(::getpid());
  AdvanceReport advance([] { return ReportState{"[General]\r\n", "vm"}; });
  ASSERT_TRUE(advance.Take());
  EXPECT_TRUE(veyrant::testing::WaitUntil(
      [&] { return veyrant::testing::ChildrenOf(::getpid()) == before; }, std::chrono::seconds(10)))
      << "a child of the window stays";
}

}  // namespace
