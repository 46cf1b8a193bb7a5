// What the report says when the machine's own files are missing or empty
// (a container's /proc, a bind mount over meminfo) or the user has no name:
// the section's error line or the plain fact, never a made-up value. Each
// case runs the program in a mount namespace of its own.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "run_program.h"

namespace veyrant::testing {
namespace {

// The lines of one section, each with its CR LF.
std::string SectionOf(const std::string& report, const std::string& name) {
  const std::string header = "[" + name + "]\r\n";
  const auto start = report.find(header);
  if (start == std::string::npos) return "(no section)";
  const auto body = start + header.size();
  return report.substr(body, report.find("\r\n\r\n", body) + 2 - body);
}

void PrivateMounts() {
  Check(unshare(CLONE_NEWNS), "unshare");
  Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
}

TEST(MissingSources, ErrorLinesInsteadOfMadeUpValues) {
  if (geteuid() != 0) GTEST_SKIP() << "mounts and other users need root";
    // The sanitizers' runtime reads /proc itself: without it, it reports
    // errors of its own.
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kProcNeeded = true;
#else
  constexpr bool kProcNeeded = false;
#endif
  struct Case {
    std::function<void()> prepare;
    bool emptiesProc;
    const char* section;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {[] {
         PrivateMounts();
         Check(mount("/dev/null", "/proc/meminfo", nullptr, MS_BIND, nullptr), "bind meminfo");
       },
       false, "Memory", "Error Get_TotalMemory\r\n", "an empty meminfo is no answer, not 0 Mb"},
      {[] {
         PrivateMounts();
         Check(mount("tmpfs", "/proc", "tmpfs", 0, "size=4k"), "empty proc");
       },
       true, "Drives", "Error Get_DriveInfo\r\n", "no mount table is no answer, not no drives"},
      {[] {
         PrivateMounts();
         Check(mount("tmpfs", "/proc", "tmpfs", 0, "size=4k"), "empty proc");
       },
       true, "Memory", "Error Get_TotalMemory\r\n", "no meminfo at all"},
      {[] {
         Check(setgroups(0, nullptr), "setgroups");
         Check(setgid(43210), "setgid");
         Check(setuid(43210), "setuid");
       },
       false, "General", nullptr, "a user id without a name: its number"},
  };
  for (const auto& test : cases) {
    if (test.emptiesProc && kProcNeeded) continue;
    const Outcome r = RunProgram({ProgramAnyUserMayRun(), "--report"}, test.prepare);
    ASSERT_TRUE(r.finished) << test.why;
    ASSERT_EQ(r.status, 0) << test.why << ": " << r.err;
    const std::string section = SectionOf(r.out, test.section);
    if (test.expected != nullptr) {
      EXPECT_EQ(section, test.expected) << test.why;
    } else {
      EXPECT_NE(section.find("\r\nUser Name = 43210\r\n"), std::string::npos) << test.why << ":\n"
                                                                              << section;
    }
  }
}

}  // namespace
}  // namespace veyrant::testing
