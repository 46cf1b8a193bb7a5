// What the window tests share: a main window on the real machine or the
// fake, a scratch folder, and menu commands chosen by name.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fake_platform.h"
#include "platform/platform.h"
#include "qt_window/main_window.h"
#include "scripted_desktop.h"

namespace veyrant::qt::testing {

inline void Trigger(MainWindow& form, const char* action) {
  auto* item = form.findChild<QAction*>(QString::fromLatin1(action));
  ASSERT_NE(item, nullptr) << action;
  item->trigger();
}

inline QPlainTextEdit& ReportText(MainWindow& form) {
  return *form.findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

struct WindowTest : ::testing::Test {
  ScriptedDialogs dialogs;
  ScriptedMail mail;
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("veyrant-qt-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder);
  }
  std::string In(const std::string& name) const { return (folder / name).string(); }
};

// The real machine: its names and its files.
struct RealWindow : WindowTest {
  std::unique_ptr<Platform> os = MakeHostPlatform();
  MainWindow form{*os, dialogs, mail};
};

// The fake, for what the machine cannot be made to show.
struct FakeWindow : WindowTest {
  veyrant::testing::FakePlatform os;
};

}  // namespace veyrant::qt::testing
