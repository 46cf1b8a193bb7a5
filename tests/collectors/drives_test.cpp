// [Drives] through the fake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakeDriveData;
using testing::FakePlatform;

constexpr double kMb = 1048576.0;

std::string Totals(const std::string& size, const std::string& used, const std::string& free) {
  return "\r\n[Hard Disk]\r\nHDD Total Size = " + size + " Mb\r\nHDD Used Space = " + used +
         " Mb\r\nHDD Free Space = " + free + " Mb\r\n";
}

FakeDriveData Drive(std::string letter, int32_t type, bool ready, double total = 0,
                    double free = 0) {
  FakeDriveData d;
  d.letter = std::move(letter);
  d.type = type;
  d.ready = ready;
  d.totalSize = total;
  d.freeSpace = free;
  return d;
}

FakeDriveData OnVolume(FakeDriveData d, std::string volume) {
  d.volume = std::move(volume);
  return d;
}

TEST(GetDriveInfo, BlocksThenHardDiskTotals) {
  struct Case {
    std::vector<FakeDriveData> drives;
    std::string expected;
    std::string why;
  };
  FakeDriveData serial = Drive("D", 2, true, 1457664, 0);
  serial.serial = static_cast<int32_t>(0xD4E83A1Bu);
  serial.fileSystem = "FAT";
  const Case cases[] = {
      {{}, Totals("  0", "  0", "  0"), "no drives: totals of two blanks and 0"},
      {{FakeDriveData{}},
       "Drive C:\r\n\tDrive Type = Hard Disk\r\n\tFile System Type = NTFS\r\n"
       "\tFile Serial Number = 305441741\r\n\tTotal Space =  40 960 Mb\r\n"
       "\tUsed Space =  35 840 Mb\r\n\tFree Space =  5 120 Mb\r\n" +
           Totals(" 40 960", " 35 840", " 5 120"),
       "a 40 GiB disk: sizes untrimmed"},
      {{Drive("A", 1, false), Drive("E", 2, false, 100 * kMb, 50 * kMb)},
       "Drive A:\r\n\tDrive Type = Floppy Disk\r\n\tDrive is not ready\r\n"
       "Drive E:\r\n\tDrive Type = Hard Disk\r\n\tDrive is not ready\r\n" +
           Totals("  0", "  0", "  0"),
       "not ready: three lines, nothing counted"},
      {{Drive("A", 1, true, 1457664, 0)},
       "Drive A:\r\n\tDrive Type = Floppy Disk\r\n\tFile System Type = NTFS\r\n"
       "\tFile Serial Number = 305441741\r\n\tTotal Space =   1 Mb\r\n"
       "\tUsed Space =   1 Mb\r\n\tFree Space =   0 Mb\r\n" +
           Totals("  0", "  0", "  0"),
       "a ready floppy is listed but not counted"},
      {{serial},
       "Drive D:\r\n\tDrive Type = Hard Disk\r\n\tFile System Type = FAT\r\n"
       "\tFile Serial Number = -722978277\r\n\tTotal Space =   1 Mb\r\n"
       "\tUsed Space =   1 Mb\r\n\tFree Space =   0 Mb\r\n" +
           Totals("  1", "  1", "  0"),
       "serial D4E83A1B keeps its sign"},
      {{Drive("F", 4, false), Drive("G", 9, false), Drive("H", -1, false)},
       "Drive F:\r\n\tDrive Type = CD-ROM\r\n\tDrive is not ready\r\n"
       "Drive G:\r\n\tDrive Type = Unknown\r\n\tDrive is not ready\r\n"
       "Drive H:\r\n\tDrive Type = Unknown\r\n\tDrive is not ready\r\n" +
           Totals("  0", "  0", "  0"),
       "an unknown code never shows the type of the drive before"},
      {{Drive("N", 3, false), Drive("R", 5, false), Drive("U", 0, false)},
       "Drive N:\r\n\tDrive Type = Network Disk\r\n\tDrive is not ready\r\n"
       "Drive R:\r\n\tDrive Type = RAM Disk\r\n\tDrive is not ready\r\n"
       "Drive U:\r\n\tDrive Type = Unknown\r\n\tDrive is not ready\r\n" +
           Totals("  0", "  0", "  0"),
       "network, RAM disk, unknown"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.drives = test.drives;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_DriveInfo), test.expected) << test.why;
  }
}

TEST(GetDriveInfo, TotalsRoundTheRunningSumAtEveryDrive) {
  struct Case {
    std::vector<FakeDriveData> drives;
    std::string totals;
    std::string why;
  };
  const Case cases[] = {
      {{Drive("C", 2, true, 10 * kMb, 1.5 * kMb), Drive("D", 2, true, 10 * kMb, 1.5 * kMb)},
       Totals("  20", "  16", "  4"),
       "free 1.5 gives 2, then 3.5 gives 4; used 8.5 gives 8, 16.5 16"},
      {{Drive("C", 2, true, 1 * kMb, 0.5 * kMb), Drive("D", 2, true, 1 * kMb, 0.5 * kMb)},
       Totals("  2", "  0", "  0"),
       "0.5 gives 0, and 0.5 again gives 0"},
      {{Drive("C", 2, true, 10 * kMb, 1 * kMb), Drive("D", 2, true, 10 * kMb, 0.5 * kMb)},
       Totals("  20", "  18", "  2"),
       "the sum 1.5 rounds, not the drive's own 0.5"},
      {{Drive("C", 2, true, 2.5 * kMb, 1.5 * kMb)},
       Totals("  2", "  1", "  2"),
       "used total need not be size minus free"},
      {{Drive("C", 2, true, 42949672960.0, 5368709120.0), Drive("E", 3, true, 1e12, 0),
        Drive("F", 2, true, 42949672960.0, 5368709120.0)},
       Totals(" 81 920", " 71 680", " 10 240"),
       "only fixed drives count"},
      {{OnVolume(Drive("C", 2, true, 10 * kMb, 4 * kMb), "vol-1"),
        OnVolume(Drive("S", 2, true, 10 * kMb, 4 * kMb), "vol-1"),
        OnVolume(Drive("D", 2, true, 1 * kMb, 1 * kMb), "vol-2"),
        OnVolume(Drive("Z", 2, true, 10 * kMb, 4 * kMb), "vol-1")},
       Totals("  11", "  6", "  5"),
       "one volume under three letters counts once"},
      {{Drive("C", 2, true, 10 * kMb, 4 * kMb), Drive("D", 2, true, 10 * kMb, 4 * kMb)},
       Totals("  20", "  12", "  8"),
       "drives without a volume name are volumes of their own"},
      {{Drive("C", 2, true, 2147483648.0 * kMb, 1024 * kMb),
        Drive("D", 2, true, 1073741824.0 * kMb, 1073741824.0 * kMb)},
       Totals("3 221 225 472", "2 147 482 624", "1 073 742 848"),
       "3 PiB of disks: sums past 2,147,483,647 Mb"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.drives = test.drives;
    ReportState state;
    const std::string text = testing::RunCollector(os, state, Get_DriveInfo);
    EXPECT_TRUE(text.ends_with(test.totals)) << test.why << "\n" << text;
  }
}

TEST(GetDriveInfo, FailuresDropEveryBlock) {
  struct Case {
    std::vector<FakeDriveData> drives;
    std::function<std::vector<std::unique_ptr<veyrant::Drive>>()> list;  // set: replaces the list
    std::string why;
  };
  std::vector<FakeDriveData> five(5, FakeDriveData{});
  five[2].failingProperty = "SerialNumber";
  const Case cases[] = {
      {five, nullptr, "a property of the third of five drives fails"},
      {{FakeDriveData{}}, testing::Raises("no file system object"), "no drive list"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    os.drives = test.drives;
    if (test.list) os.answer.Drives = test.list;
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_DriveInfo), "Error Get_DriveInfo\r\n")
        << test.why;
  }
}

TEST(GetDriveInfo, AVolumeThatSeveralDrivesShowCountsOnce) {
  struct Case {
    std::vector<std::string> volumes;  // one ready hard disk of 100 Mb, 40 free, each
    std::string size, used, free, why;
  } cases[] = {
      {{"", ""}, "  200", "  120", "  80", "no identity: each a volume of its own"},
      {{"uuid:1", "uuid:1"}, "  100", "  60", "  40", "two subvolumes of one volume"},
      {{"uuid:1", "uuid:2", "uuid:1"}, "  200", "  120", "  80", "the third shows the first"},
      {{"uuid:1", "", "uuid:1", ""}, "  300", "  180", "  120", "unknown ones still count"},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    os.drives.clear();
    for (const std::string& volume : c.volumes) {
      os.drives.push_back(Drive("/", 2, true, 100 * kMb, 40 * kMb));
      os.drives.back().volume = volume;
    }
    ReportState state;
    const std::string text = testing::RunCollector(os, state, Get_DriveInfo);
    EXPECT_TRUE(text.ends_with(Totals(c.size, c.used, c.free))) << c.why << ":\n" << text;
    // Every drive keeps its block all the same.
    std::size_t blocks = 0;
    for (auto at = text.find("Total Space =   100 Mb"); at != std::string::npos;
         at = text.find("Total Space =   100 Mb", at + 1))
      ++blocks;
    EXPECT_EQ(blocks, c.volumes.size()) << c.why;
  }
}

TEST(GetDriveInfo, AsksEveryPropertyOnceInItsOrder) {
  FakePlatform os;
  os.drives = {FakeDriveData{}, Drive("A", 1, false)};
  ReportState state;
  testing::RunCollector(os, state, Get_DriveInfo);
  // Once each: the Total, Used and Free lines of a busy disk must agree.
  const std::vector<std::string> expected = {"Drives",
                                             "Drive.DriveType",
                                             "Drive.IsReady",
                                             "Drive.DriveLetter",
                                             "Drive.FileSystem",
                                             "Drive.SerialNumber",
                                             "Drive.TotalSize",
                                             "Drive.FreeSpace",
                                             "Drive.VolumeIdentity",
                                             "Drive.DriveType",
                                             "Drive.IsReady",
                                             "Drive.DriveLetter"};
  EXPECT_EQ(os.calls, expected);
}

}  // namespace
}  // namespace veyrant
