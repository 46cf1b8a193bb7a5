// [Directories] through the fake.
#include <gtest/gtest.h>

#include <string>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;
using testing::WritesLength;

TEST(GetSysDirectory, PathsByTheirByteLengthAndTempWithoutItsLastBackslash) {
  struct Case {
    testing::BufferCall windows, temp;
    std::string expectedWindows, expectedTemp;
    std::string why;
  };
  const Case cases[] = {
      {WritesLength("C:\\WINDOWS"), WritesLength("C:\\DOCUME~1\\ADMINI~1\\LOCALS~1\\Temp\\"),
       "C:\\WINDOWS", "C:\\DOCUME~1\\ADMINI~1\\LOCALS~1\\Temp", "usual machine"},
      {WritesLength("C:\\"), WritesLength("C:\\"), "C:\\",
       "C:", "a root: Windows keeps its backslash, temp becomes the drive and colon"},
      {WritesLength("C:\\WINNT"), WritesLength("C:\\Temp\\\\"), "C:\\WINNT", "C:\\Temp\\",
       "two backslashes: only the last goes"},
      {testing::FailsWithoutWriting(), testing::FailsWithoutWriting(), "", "",
       "length 0: empty paths, lines still written"},
      {testing::FailsWithoutWriting(300), WritesLength("C:\\Temp"), std::string(255, ' '),
       "C:\\Temp", "a length past the buffer takes the buffer as the call left it"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.answer.GetWindowsDirectoryA = test.windows;
    os.answer.GetTempPathA = test.temp;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_SysDirectory),
              "WINDOWS Directory = " + test.expectedWindows +
                  "\r\nSYSTEM Directory = C:\\WINDOWS\\system32\r\nTEMP Directory = " +
                  test.expectedTemp + "\r\n")
        << test.why;
  }
}

TEST(GetSysDirectory, TempLosesTheSeparatorOfItsPlatform) {
  struct Case {
    char separator;
    std::string temp, expected, why;
  } cases[] = {
      {'/', "/var/tmp/", "/var/tmp", "Linux: the slash goes"},
      {'/', "/var/tmp//", "/var/tmp/", "Linux: one only"},
      {'/', "/", "/", "Linux: the root stays"},
      {'/', "/tmp/odd\\", "/tmp/odd\\", "Linux: a backslash is part of a name"},
      {'\\', "C:\\Temp/", "C:\\Temp/", "Windows: the slash is not its separator here"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.answer.PathSeparator = [&] { return test.separator; };
    os.answer.GetTempPathA = WritesLength(test.temp);
    ReportState state;
    const std::string text = testing::RunCollector(os, state, Get_SysDirectory);
    EXPECT_NE(text.find("\r\nTEMP Directory = " + test.expected + "\r\n"), std::string::npos)
        << test.why << ": " << text;
  }
}

TEST(GetSysDirectory, LengthCountsBytesOfTheCodePage) {
  FakePlatform os;
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  // "C:\Äあ" is 7 bytes in the code page, 5 characters, 8 bytes of UTF-8.
  os.answer.GetWindowsDirectoryA = WritesLength("C:\\\x81\x41\x82\xA0");
  ReportState state;
  const std::string text = testing::RunCollector(os, state, Get_SysDirectory);
  EXPECT_TRUE(text.starts_with("WINDOWS Directory = C:\\\xC3\x84\xE3\x81\x82\r\n")) << text;
}

TEST(GetSysDirectory, ErrorKeepsTheLinesBefore) {
  FakePlatform os;
  os.answer.GetSystemDirectoryA = testing::Raises();
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_SysDirectory),
            "WINDOWS Directory = C:\\WINDOWS\r\nError Get_SysDirectory\r\n");
}

const char* const kFolderLabels[] = {
    "PROGRAM FILES Directory = ",
    "COMMON FILES Directory = ",
    "FONTS Folder = ",
    "User PROFILE Directory = ",
    "User START MENU Directory = ",
    "User PROGRAM GROUPS Directory = ",
    "User STARTUP Directory = ",
    "User DESKTOP Directory = ",
    "User DOCUMENTS Directory = ",
    "User Document TEMPLATES Directory = ",
    "User RECENTLY used documents Directory = ",
    "User SEND TO menu items Directory = ",
    "User APPLICATION DATA Directory = ",
    "User FAVORITES Directory = ",
};
const int32_t kFolderIds[] = {38, 43, 20, 40, 11, 2, 7, 16, 5, 21, 8, 9, 26, 6};

TEST(GetSpecialFolder, FourteenFoldersInOrderEachWithItsOwnPath) {
  FakePlatform os;
  os.specialFolders.clear();
  std::string expected;
  for (std::size_t i = 0; i < 14; ++i) {
    // A path that names its folder id, some with a trailing backslash kept.
    const std::string path = "P" + std::to_string(kFolderIds[i]) + (i % 2 ? "\\" : "");
    os.specialFolders[kFolderIds[i]] = path;
    expected += kFolderLabels[i] + path + "\r\n";
  }
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_SpecialFolder), expected);
  EXPECT_EQ(os.itemListsReleased, 14) << "every item list goes back";
}

TEST(GetSpecialFolder, MissingFoldersGiveEmptyPaths) {
  FakePlatform os;
  os.specialFolders.clear();
  std::string expected;
  for (const char* label : kFolderLabels) expected += std::string(label) + "\r\n";
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_SpecialFolder), expected);
  EXPECT_EQ(os.Count("SHGetPathFromIDListA"), 0) << "no path asked for a folder not located";
}

TEST(GetSpecialFolder, BufferWithoutNulEndsTheList) {
  FakePlatform os;
  int32_t asked = 0;
  os.answer.SHGetPathFromIDListA = [&](const ItemIdList&, std::span<char> b) {
    EXPECT_EQ(b.size(), 260u);
    // The third folder fills all 260 bytes and leaves no NUL.
    if (++asked == 3) return testing::Writes(std::string(260, 'x'), 1, false)(b);
    return testing::Writes("C:\\F" + std::to_string(asked))(b);
  };
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_SpecialFolder),
            "PROGRAM FILES Directory = C:\\F1\r\nCOMMON FILES Directory = C:\\F2\r\n"
            "Error Get_SpecialFolder\r\n");
  EXPECT_EQ(os.itemListsReleased, 3) << "released on the failing path too";
}

}  // namespace
}  // namespace veyrant
