// The POSIX readers on texts and on fixture trees: the cases a real machine
// cannot be made to show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win32_values.h"
#include "posix/os_release.h"
#include "posix/x11_display.h"
#include "posix/xdg_folders.h"

namespace veyrant::posix {
namespace {

std::string Fixture(const std::string& name) { return std::string(VEYRANT_FIXTURES "/") + name; }

// ---- [System] ----

TEST(OsRelease, ValuesLoseTheirQuoting) {
  struct Case {
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)",
       "double quotes"},
      {"PRETTY_NAME='Alpine Linux v3.19'\n", "Alpine Linux v3.19", "single quotes"},
      {"PRETTY_NAME=Arch\n", "Arch", "no quotes"},
      {"PRETTY_NAME=\"A \\\"B\\\" \\$C\"\n", "A \"B\" $C", "escapes inside double quotes"},
      {"# PRETTY_NAME=\"no\"\nPRETTY_NAME=\"yes\"", "yes", "comments are skipped"},
      {"NAME=x\nPRETTY_NAME_EXTRA=no\n", nullptr, "a longer key is another key"},
  };
  for (const Case& c : cases) {
    const auto value = OsReleaseValue(c.text, "PRETTY_NAME");
    if (c.expected == nullptr) {
      EXPECT_FALSE(value) << c.why;
    } else {
      EXPECT_EQ(value.value_or("<none>"), c.expected) << c.why;
    }
  }
}

TEST(OsRelease, TheFirstFileThatExistsCounts) {
  EXPECT_EQ(OsPrettyName(Fixture("os-release-quoted-in-etc")),
            "Example \"Rolling\" Linux 24.04 LTS");
  EXPECT_EQ(OsPrettyName(Fixture("os-release-only-in-usr-lib")), "Fallback OS 3");
  // etc/os-release exists without PRETTY_NAME: its default, not usr/lib's.
  EXPECT_EQ(OsPrettyName(Fixture("os-release-without-pretty-name")), "Linux");
  EXPECT_EQ(OsPrettyName(Fixture("no-such-tree")), "Linux");
}

// ---- [Directories] ----

TEST(UserDirs, ReadAsGLibReadsThem) {
  struct Case {
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/alice/Dokumente", "relative to home"},
      {"XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs", "absolute, trailing slash dropped"},
      {"  XDG_DOCUMENTS_DIR = \"$HOME/A\"\n", "/home/alice/A", "blanks around the equals sign"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/alice", "a disabled folder is home"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My\\ Docs\"\n", "/home/alice/My Docs", "an escaped blank"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/alice/b",
       "the last line wins"},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", nullptr, "neither $HOME nor absolute"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEX/a\"\n", nullptr, "not $HOME"},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/a\"\n", nullptr, "a comment"},
  };
  for (const Case& c : cases) {
    const auto dir = UserDirFromText(c.text, "DOCUMENTS", "/home/alice");
    if (c.expected == nullptr) {
      EXPECT_FALSE(dir) << c.why;
    } else {
      EXPECT_EQ(dir.value_or("<none>"), c.expected) << c.why;
    }
  }
}

TEST(SpecialFolders, LocalizedUserDirsAndOnlyFoldersThatExist) {
  FolderEnvironment env{Fixture("xdg-localized-user-dirs"), "/home/alice", "/home/alice/.config",
                        "/home/alice/.local/share", "/usr/local/share/:/usr/share/"};
  struct Case {
    int32_t csidl;
    const char* expected;
    const char* why;
  } cases[] = {
      {kCsidlProgramFiles, "/opt", "add-on applications"},
      {kCsidlProgramFilesCommon, "/usr/share", "shared by the programs"},
      {kCsidlFonts, "/usr/share/fonts", "the first data folder that has fonts"},
      {kCsidlProfile, "/home/alice", "home"},
      {kCsidlStartMenu, nullptr, "no menu layout of her own"},
      {kCsidlPrograms, "/home/alice/.local/share/applications", "her menu entries"},
      {kCsidlStartup, "/home/alice/.config/autostart", "autostart"},
      {kCsidlDesktopDirectory, "/home/alice/Schreibtisch", "a localized desktop"},
      {kCsidlPersonal, "/home/alice/Dokumente", "localized documents"},
      {kCsidlTemplates, "/srv/vorlagen", "an absolute user dir"},
      {kCsidlRecent, nullptr, "no folder counterpart"},
      {kCsidlSendTo, nullptr, "no folder counterpart"},
      {kCsidlAppData, "/home/alice/.local/share", "the data home"},
      {kCsidlFavorites, nullptr, "no folder counterpart"},
      {99, nullptr, "an id nobody asks for"},
  };
  for (const Case& c : cases) {
    const auto path = SpecialFolder(c.csidl, env);
    if (c.expected == nullptr) {
      EXPECT_FALSE(path) << c.why << ": " << path.value_or("");
    } else {
      EXPECT_EQ(path.value_or("<not located>"), c.expected) << c.why;
    }
  }
}

TEST(SpecialFolders, WithoutUserDirsOnlyTheDesktopHasItsPlace) {
  FolderEnvironment env{Fixture("xdg-no-user-dirs-file"), "/home/bob", "/home/bob/.config",
                        "/home/bob/.local/share", "/usr/share"};
  EXPECT_EQ(SpecialFolder(kCsidlDesktopDirectory, env).value_or("<not located>"),
            "/home/bob/Desktop");
  EXPECT_FALSE(SpecialFolder(kCsidlPersonal, env));
  EXPECT_FALSE(SpecialFolder(kCsidlFonts, env));
}

// ---- [Screen] ----

TEST(Screen, DisplaysReachedWithoutANameLookupAndThoseOnAHost) {
  struct Case {
    const char* display;
    bool local;
    bool host;
  } cases[] = {{":0", true, false},
               {":1.0", true, false},
               {"unix:0", true, true},
               {"localhost:10.0", true, true},
               {"127.0.0.1:0", true, true},
               {"[::1]:0", true, true},
               {"/tmp/launch-x/org.xquartz:0", true, false},
               {"workstation.example:0", false, true},
               {"workstation.example:0.1", false, true},
               {"workstation.example", false, false},
               {"workstation.example:", false, false},
               {"", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayIsLocal(c.display), c.local) << c.display;
    EXPECT_EQ(DisplayNamesAHost(c.display), c.host) << c.display;
  }
}

}  // namespace
}  // namespace veyrant::posix
