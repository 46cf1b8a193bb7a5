// What every backend promises at the seam, checked on each backend as it
// runs here: the Linux backend in the Linux tests, the Win32 backend under
// Wine. The values themselves are each backend's own tests' business; here
// are the shapes the collectors rely on: texts NUL-terminated in the
// caller's buffer and sized as the Win32 call sizes them, a buffer that is
// too small left as it was, the lengths and counts returned, the spooler's
// two calls, the rules of whole files, and "not offered" through one path.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "contract_backend.h"
#include "platform/platform.h"
#include "platform/win32_values.h"

namespace veyrant {
namespace {

namespace fs = std::filesystem;

// A caller's buffer of n characters, as the backend sizes one.
std::vector<char> Room(Platform& os, std::size_t characters, char fill = ' ') {
  // Sizes are given in characters and turned into bytes here, since a backend may need several
  // bytes for one. The default fill is a blank, so that a NUL found later was written by the
  // backend.
  return std::vector<char>(characters * os.BufferBytesPerCharacter(), fill);
}

// The text at the start of a buffer, when a NUL ends it inside.
std::optional<std::string> Terminated(std::span<const char> buffer) {
  // The missing NUL is reported as nullopt, which keeps an unterminated buffer apart from a text
  // that is empty.
  const auto nul = std::find(buffer.begin(), buffer.end(), '\0');
  if (nul == buffer.end()) return std::nullopt;
  return std::string(buffer.begin(), nul);
}

// A path as the backends take it: the bytes on Linux, UTF-8 on Windows.
std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// A fresh folder for one test, removed with what is in it.
class Scratch {
public:
  // The name carries the steady clock's tick count, so that folders made at different moments do
  // not share one.
  Scratch()
      : path_(fs::temp_directory_path() /
              ("veyrant-contract-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    fs::create_directory(path_);
  }
  // A copy would remove the same folder a second time, and while the other object still uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    // The error_code form is needed here: the throwing one could let an exception out of a
    // destructor, which ends the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const char* name) const { return path_ / name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
      names.push_back(PathText(entry.path().filename()));
    // A directory iterator gives entries in no fixed order, so they are sorted before tests
    // compare them with a list.
    std::sort(names.begin(), names.end());
    return names;
  }
  const fs::path& Path() const { return path_; }

private:
  fs::path path_;
};

// ---- the one path of "not offered" ----

template <typename Result, typename... Parameters, typename Call>
void ExpectNotOffered(const char* name, Call call, std::type_identity<Result(Parameters...)>) {
  // The function type passed in type_identity supplies the parameter types. The tuple holds a
  // plain value for each, with references stripped, so numbers start at zero and pointers at null,
  // and an output parameter has an object to bind to.
  std::tuple<std::remove_cvref_t<Parameters>...> arguments;
  try {
    // The next line is reached only if the call returned. Other exceptions than RuntimeError are
    // not caught here and fail the test by themselves.
    std::apply(call, arguments);
    ADD_FAILURE() << name << " answered without a backend";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
  }
}

TEST(Seam, WithoutABackendEveryCallRaisesNamingItAndConventionsGiveTheirDefaults) {
  Platform none;
// The included list expands this macro once for each of its entries, so a call added there is
// tested without a change here. Parameters comes with its parentheses, which makes "Result
// Parameters" a function type. The lambda passes the tuple's elements on as lvalues.
#define VEYRANT_CALL(Result, Name, Parameters, Arguments)                           \
  ExpectNotOffered(                                                                 \
      #Name, [&](auto&... arguments) -> Result { return none.Name(arguments...); }, \
      std::type_identity<Result Parameters>{});
#include "platform/operations.inc"
  // Unlike the calls above, these conventions do not raise: without a backend they have an answer
  // of their own.
  EXPECT_EQ(none.FromAnsi("a\xC3\x84"), "a\xC3\x84") << "the program's UTF-8 unchanged";
  EXPECT_EQ(none.ToAnsi("a\xC3\x84"), "a\xC3\x84");
  EXPECT_EQ(none.FromBufferText("a\xC3\x84"), "a\xC3\x84");
  EXPECT_EQ(none.ToBufferText("a\xC3\x84"), "a\xC3\x84");
  EXPECT_FALSE(none.SavesUnicodeBeyondTheCodePage());
  EXPECT_EQ(none.BufferBytesPerCharacter(), 1u) << "a character a byte, as in the code page";
  EXPECT_EQ(none.PathSeparator(), '\\');
  EXPECT_FALSE(none.WindowsFileNames()) << "names are their bytes";
}

// ---- every backend ----

// Each test asks the backend through Platform&, as the collectors do.
template <typename Backend>
class SeamContract : public ::testing::Test {
protected:
  // GoogleTest makes a new fixture for each test, so each one starts with a backend of its own.
  Backend backend;
};
// Every TYPED_TEST below runs once for each type in this list, with BackendName giving the names
// shown in the results.
TYPED_TEST_SUITE(SeamContract, contract::Backends, contract::BackendName);

TYPED_TEST(SeamContract, IsTheHostPlatform) {
  // The cast succeeds only if the object behind the Platform pointer is of the type under test or
  // derived from it. The temporary owner lives until the end of the expression, which is long
  // enough for the check.
  EXPECT_NE(dynamic_cast<TypeParam*>(MakeHostPlatform().get()), nullptr);
}

TYPED_TEST(SeamContract, NamesAreTerminatedAndSizedAsWindowsSizesThem) {
  // Inside a typed test the fixture is a dependent base class, so its member has to be reached
  // through this->.
  Platform& os = this->backend;
  std::vector<char> computer = Room(os, 255);
  // The size goes in as the room in the buffer and comes back as a length, so it is set again
  // before each call.
  auto size = static_cast<uint32_t>(computer.size());
  ASSERT_NE(os.GetComputerNameA(computer, size), 0);
  const auto name = Terminated(computer);
  ASSERT_TRUE(name && !name->empty());
  EXPECT_EQ(size, name->size()) << "the computer's name is counted without its NUL";

  std::vector<char> user = Room(os, 255);
  // The two name calls count differently, as on Windows: for a name of five characters this one
  // returns 6 and the one above 5.
  size = static_cast<uint32_t>(user.size());
  ASSERT_NE(os.GetUserNameA(user, size), 0);
  const auto login = Terminated(user);
  ASSERT_TRUE(login && !login->empty());
  EXPECT_EQ(size, login->size() + 1) << "the user's name is counted with its NUL";

  // One byte has room for the NUL alone, so no name that is not empty can fit.
  std::vector<char> tiny(1, ' ');
  size = 1;
  EXPECT_EQ(os.GetComputerNameA(tiny, size), 0);
  EXPECT_EQ(tiny[0], ' ') << "a name that does not fit is not written";
}

TYPED_TEST(SeamContract, DateAndTimeCountTheirNul) {
  Platform& os = this->backend;
  // Both calls follow one rule and are tested by one body: a text of 8 characters returns 9, and a
  // buffer that is too small returns 0.
  for (const bool date : {true, false}) {
    std::vector<char> buffer = Room(os, 64);
    const int32_t n = date ? os.GetDateFormatA(buffer) : os.GetTimeFormatA(buffer);
    const auto text = Terminated(buffer);
    ASSERT_TRUE(text && !text->empty()) << date;
    EXPECT_EQ(n, static_cast<int32_t>(text->size() + 1)) << date;
    std::vector<char> tiny(1, ' ');
    EXPECT_EQ(date ? os.GetDateFormatA(tiny) : os.GetTimeFormatA(tiny), 0) << date;
  }
}

TYPED_TEST(SeamContract, DirectoriesGiveTheirLengthOrTheSizeTheyNeed) {
  Platform& os = this->backend;
  // The pointers below are to members of DirectoriesTopic, so the backend is viewed through that
  // base to call them.
  DirectoriesTopic& directories = os;
  using Call = uint32_t (DirectoriesTopic::*)(std::span<char>);
  for (const Call call :
       {&DirectoriesTopic::GetWindowsDirectoryA, &DirectoriesTopic::GetSystemDirectoryA,
        &DirectoriesTopic::GetTempPathA}) {
    std::vector<char> buffer = Room(os, 255);
    // The same return value has two meanings. If the text fits, it is the length without the NUL;
    // if not, it is the size to ask for. For "/tmp/" that is 5 in the first case and at least 6 in
    // the second.
    const uint32_t n = (directories.*call)(buffer);
    const auto path = Terminated(buffer);
    ASSERT_TRUE(path && !path->empty());
    EXPECT_EQ(n, path->size()) << *path << ": the length without its NUL";
    std::vector<char> tiny(3, ' ');
    const uint32_t needed = (directories.*call)(tiny);
    // A backend may ask for more than the text needs, hence "at least". What counts is that a
    // buffer of the size it named is then accepted.
    EXPECT_GE(needed, path->size() + 1) << *path << ": the size it needs, with its NUL";
    EXPECT_EQ(std::string(tiny.begin(), tiny.end()), "   ") << *path << ": left as it was";
    std::vector<char> exact(needed, ' ');
    EXPECT_EQ((directories.*call)(exact), path->size())
        << *path << ": a buffer of that size takes it";
  }
  std::vector<char> temp = Room(os, 255);
  os.GetTempPathA(temp);
  // The loop above has already required a terminated text from this call, so the optional holds a
  // value here.
  EXPECT_TRUE(Terminated(temp)->ends_with(os.PathSeparator())) << "as GetTempPathA ends";
}

TYPED_TEST(SeamContract, ShellFoldersComeAsItemListsAndTheirPaths) {
  Platform& os = this->backend;
  ItemIdList list;
  // The two shell calls report success in opposite ways: zero here, and anything but zero for the
  // path below.
  ASSERT_EQ(os.SHGetSpecialFolderLocation(kCsidlProfile, list), 0);
  ASSERT_NE(list, nullptr);
  std::vector<char> buffer = Room(os, 260);
  EXPECT_NE(os.SHGetPathFromIDListA(list, buffer), 0);
  const auto path = Terminated(buffer);
  EXPECT_TRUE(path && !path->empty());

  // The list starts out null and must still be null after a failed call, so a caller can tell that
  // it received nothing.
  ItemIdList none;
  EXPECT_NE(os.SHGetSpecialFolderLocation(0x7F, none), 0) << "no such folder";
  EXPECT_EQ(none, nullptr);
}

TYPED_TEST(SeamContract, EnvironmentStringsCountFromOneAndEndEmpty) {
  Platform& os = this->backend;
  EXPECT_EQ(os.GetEnvironmentString(0), "");
  // When the loop ends, count is the number of strings: with three of them, the fourth request
  // returns the empty string that stops it.
  int32_t count = 0;
  // The search for "=" starts at the second character, because Windows keeps entries such as
  // "=C:=C:\dir" whose name itself begins with one.
  for (std::string s = os.GetEnvironmentString(1); !s.empty();
       s = os.GetEnvironmentString(++count + 1))
    EXPECT_NE(s.find('=', 1), std::string::npos) << s;
  EXPECT_GT(count, 0);
  // The loop has seen the string at count + 1 to be empty; this asks one place further, where the
  // answer must be empty too.
  EXPECT_EQ(os.GetEnvironmentString(count + 2), "");

  contract::SetVariable("VEYRANT_CONTRACT", "a value");
  EXPECT_EQ(os.GetEnvironmentValue("VEYRANT_CONTRACT"), "a value");
  // A null value removes the variable, and a variable that is not set reads as an empty string.
  contract::SetVariable("VEYRANT_CONTRACT", nullptr);
  EXPECT_EQ(os.GetEnvironmentValue("VEYRANT_CONTRACT"), "") << "unset";
}

// One copy of the environment per report run.
TYPED_TEST(SeamContract, TheRunTakesTheEnvironmentOnceWhenItStarts) {
  Platform& os = this->backend;
  // The variable must be gone before the run starts, or it would already be in the list and its
  // late arrival could not be seen.
  contract::SetVariable("VEYRANT_LATE", nullptr);
  os.ReportRunStarts();
  int32_t count = 0;
  while (!os.GetEnvironmentString(count + 1).empty()) ++count;
  ASSERT_GT(count, 0);
  contract::SetVariable("VEYRANT_LATE", "1");
  // If the list were read live, the new variable would make it one longer and fill this place.
  EXPECT_EQ(os.GetEnvironmentString(count + 1), "") << "the run lists what it found at its start";
  os.ReportRunEnds();
  os.ReportRunStarts();
  // The new list has one string more, so the search goes up to count + 1. It looks at every place,
  // since the position of a new variable is not promised.
  bool seen = false;
  for (int32_t i = 1; i <= count + 1; ++i)
    seen = seen || os.GetEnvironmentString(i) == "VEYRANT_LATE=1";
  EXPECT_TRUE(seen) << "the next run takes the environment anew";
  os.ReportRunEnds();
  contract::SetVariable("VEYRANT_LATE", nullptr);
}

TYPED_TEST(SeamContract, LocaleItemsCountTheirNul) {
  Platform& os = this->backend;
  std::vector<char> buffer = Room(os, 256, '\0');
  const int32_t n = os.GetLocaleInfoA(kLocaleUserDefault, kLocaleSDecimal, buffer);
  const auto decimal = Terminated(buffer);
  ASSERT_TRUE(decimal && !decimal->empty());
  // A decimal point of one character gives 2, the NUL included.
  EXPECT_EQ(n, static_cast<int32_t>(decimal->size() + 1));
  std::vector<char> tiny(2, '\0');
  EXPECT_EQ(os.GetLocaleInfoA(kLocaleUserDefault, kLocaleSEngCountry, tiny), 0)
      << "a country's name does not fit two bytes";
  // The buffer is large enough, so the zero comes from the unknown item and not from a lack of
  // room.
  EXPECT_EQ(os.GetLocaleInfoA(kLocaleUserDefault, 9999, buffer), 0) << "no such item";
}

TYPED_TEST(SeamContract, SystemRecords) {
  Platform& os = this->backend;
  OsVersionInfo version;
  // As Win32 asks, the caller states the record's size before the call: five 4-byte fields and 128
  // characters make 148.
  version.dwOSVersionInfoSize = 148;
  ASSERT_NE(os.GetVersionExA(version), 0);
  EXPECT_TRUE(Terminated(version.szCSDVersion));
  EXPECT_GT(version.dwMajorVersion, 0);

  const uint64_t first = os.GetTickCount64();
  EXPECT_GT(first, 0u);
  // Equality is allowed, since both readings can fall within the same tick.
  EXPECT_LE(first, os.GetTickCount64());

  SystemInfo info;
  os.GetSystemInfo(info);
  EXPECT_GE(info.dwNumberOfProcessors, 1);
  MemoryStatus memory;
  os.GlobalMemoryStatusEx(memory);
  EXPECT_GT(memory.ullTotalPhys, 0u);
  // An available amount above its total would mean that fields were mixed up or read at different
  // units, whatever the machine's real figures are.
  EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
  EXPECT_LE(memory.ullAvailPageFile, memory.ullTotalPageFile);
  EXPECT_LE(memory.ullAvailVirtual, memory.ullTotalVirtual);
}

// Neither system has the resource meter of Windows 95, 98 and ME.
TYPED_TEST(SeamContract, NoResourceMeter) {
  Platform& os = this->backend;
  // The missing meter is reported by the same exception type as a call without a backend, so
  // callers need to handle one kind of failure only.
  EXPECT_THROW(os.MyGetFreeSystemResources32(0), RuntimeError);
}

TYPED_TEST(SeamContract, DrivesAndPrintersAnswerTheirProperties) {
  Platform& os = this->backend;
  // A machine without drives or printers passes too: the promises concern the entries that are
  // listed, not their number.
  for (const auto& drive : os.Drives()) {
    const std::string letter = drive->DriveLetter();
    EXPECT_FALSE(letter.empty());
    // A drive that is not ready, such as one without a disc, is not asked for its sizes.
    if (!drive->IsReady()) continue;
    EXPECT_GE(drive->FreeSpace(), 0.0) << letter;
    EXPECT_LE(drive->FreeSpace(), drive->TotalSize()) << letter;
  }
  for (const auto& printer : os.Printers()) EXPECT_FALSE(printer->DeviceName().empty());
}

TYPED_TEST(SeamContract, DisplayRecordsAreFilledWhenAnswered) {
  Platform& os = this->backend;
  DisplayDevice device;
  device.cb = 424;
  // Zero is a valid answer on a machine without a display, so the record is examined only after a
  // call that succeeded. The null name and the index 0 ask for the first device.
  if (os.EnumDisplayDevicesA(nullptr, 0, device, 0) != 0) {
    EXPECT_TRUE(Terminated(device.DeviceString));
  }
  DevMode mode;
  mode.dmSize = 124;
  if (os.EnumDisplaySettingsA(nullptr, kEnumCurrentSettings, mode) != 0) {
    EXPECT_GT(mode.dmPelsWidth, 0u);
    EXPECT_GT(mode.dmPelsHeight, 0u);
    EXPECT_GT(mode.dmBitsPerPel, 0u);
  }
}

// The spooler's protocol: the first call sizes, the second fills a heap
// block of that size with the records and, behind them, their strings.
TYPED_TEST(SeamContract, PortsInTheSpoolersTwoCalls) {
  Platform& os = this->backend;
  uint32_t needed = 0;
  uint32_t count = 0;
  const int32_t sized = os.EnumPortsA("", 2, nullptr, 0, needed, count);
  // With no ports there is nothing to store, so the size is zero and the second call has no block
  // to fill.
  if (needed == 0) return;  // no port at all
  EXPECT_EQ(sized, 0) << "the first call only sizes";
  std::byte* block = os.HeapAlloc(needed);
  ASSERT_NE(block, nullptr);
  // The later calls write their size into this variable, so needed keeps the first call's figure,
  // which is the size of the block.
  uint32_t again = 0;
  EXPECT_EQ(os.EnumPortsA("", 2, block, needed - 1, again, count), 0) << "one byte short";
  ASSERT_NE(os.EnumPortsA("", 2, block, needed, again, count), 0);
  ASSERT_GT(count, 0u);
  // The records stand side by side at the front of the block. This check keeps the copies in the
  // loop below within it.
  ASSERT_LE(count * sizeof(PortInfo2), needed);
  const char* begin = reinterpret_cast<const char*>(block);
  const char* end = begin + needed;
  for (uint32_t i = 0; i < count; ++i) {
    PortInfo2 port;
    // The block is raw bytes, so each record is copied into a proper PortInfo2 instead of being
    // read through a cast pointer.
    std::memcpy(&port, block + i * sizeof port, sizeof port);
    for (const char* text : {port.pPortName, port.pMonitorName, port.pDescription}) {
      if (text == nullptr) continue;
      // This must be an ASSERT and come before the search: looking for the NUL from a pointer
      // outside the block would read foreign memory.
      ASSERT_TRUE(text >= begin && text < end) << "a string inside the block";
      EXPECT_NE(std::find(text, end, '\0'), end) << "and its NUL too";
    }
  }
  // The strings lie in the block itself, so it is freed only after the last of them has been read.
  os.HeapFree(block);
  EXPECT_EQ(os.EnumPortsA("", 1, nullptr, 0, needed, count), 0) << "level 2 only";
}

TYPED_TEST(SeamContract, NetworkIdentity) {
  Platform& os = this->backend;
  WsaData data;
  // The requested version is 1.1, one in each byte. Here, as for gethostname, zero means success.
  ASSERT_EQ(os.WSAStartup(0x101, data), 0);
  std::vector<char> name = Room(os, 257);
  // The buffer has 257 characters and the call is told of 256, so one character always stays
  // beyond its reach.
  ASSERT_EQ(os.gethostname(std::span<char>(name).first(256 * os.BufferBytesPerCharacter())), 0);
  const auto host = Terminated(name);
  ASSERT_TRUE(host && !host->empty());
  // A machine need not be able to resolve its own name, so null is accepted. If there is an entry,
  // it holds IPv4 addresses of 4 bytes and at least one of them.
  if (const HostEnt* entry = os.gethostbyname(host->c_str())) {
    EXPECT_EQ(entry->h_length, 4);
    EXPECT_NE(entry->h_addr_list[0], nullptr);
  }
  // The top-level name "invalid" is reserved and belongs to no host.
  EXPECT_EQ(os.gethostbyname("no-such-host.invalid"), nullptr) << "no name server is asked";
  EXPECT_EQ(os.WSACleanup(), 0);

  std::vector<char> user = Room(os, 256);
  auto length = static_cast<uint32_t>(255 * os.BufferBytesPerCharacter());
  ASSERT_EQ(os.WNetGetUserA(nullptr, std::span<char>(user).first(length), length), kNoError);
  const auto login = Terminated(user);
  ASSERT_TRUE(login && !login->empty());
  std::vector<char> tiny(1, ' ');
  // The length is both input and output: it goes in as 1 and comes back as the size needed, which
  // then sizes the exact buffer below.
  length = 1;
  EXPECT_EQ(os.WNetGetUserA(nullptr, tiny, length), kErrorMoreData);
  EXPECT_GE(length, login->size() + 1) << "the size it needs, with its NUL";
  EXPECT_EQ(tiny[0], ' ');
  std::vector<char> exact(length, ' ');
  EXPECT_EQ(os.WNetGetUserA(nullptr, exact, length), kNoError) << "a buffer of that size takes it";
  // Both optionals are compared, so a missing NUL in the exactly sized buffer fails here as well.
  EXPECT_EQ(Terminated(exact), login);
}

TYPED_TEST(SeamContract, TextConvertsBothWays) {
  Platform& os = this->backend;
  // These texts are plain ASCII or empty, which every code page can hold; characters beyond that
  // may be lost in ToAnsi and are left out of this common promise.
  for (const std::string text : {"Report", "C:\\Temp", ""}) {
    EXPECT_EQ(os.FromAnsi(os.ToAnsi(text)), text);
    EXPECT_EQ(os.FromBufferText(os.ToBufferText(text)), text);
  }
}

// ---- whole files ----

TYPED_TEST(SeamContract, AWriteReplacesTheFileWholeAndLeavesNothingElse) {
  Platform& os = this->backend;
  Scratch folder;
  const std::string path = PathText(folder / "report.txt");
  EXPECT_FALSE(os.FileExists(path));
  // The length is passed because the literal holds a NUL, at which a plain conversion would stop:
  // 5 letters, CR, LF, NUL and 0xFF make 9.
  const std::string bytes("first\r\n\0\xFF", 9);
  os.WriteWholeFile(path, bytes);
  EXPECT_EQ(os.ReadWholeFile(path), bytes) << "every byte, NUL and 0xFF too";
  // The new content is shorter, 6 bytes after 9, so a write that did not drop the old end would
  // show it here.
  os.WriteWholeFile(path, "second");
  EXPECT_EQ(os.ReadWholeFile(path), "second");
  const std::string big(3 << 20, 'x');
  os.WriteWholeFile(path, big);
  EXPECT_EQ(os.ReadWholeFile(path), big);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.txt"}) << "no temporary file left";
  EXPECT_TRUE(os.FileExists(path));
  EXPECT_TRUE(os.FileExists(PathText(folder.Path()))) << "a folder";
}

// Past Windows' old MAX_PATH of 260 characters a file is written, read and
// found as any other (on Windows through the "\\?\" form).
TYPED_TEST(SeamContract, APathOfAnyLengthIsWrittenReadAndFound) {
  Platform& os = this->backend;
  Scratch folder;
  // The folders are kept from the outermost to the deepest, because they have to be removed one by
  // one in the opposite order.
  std::vector<fs::path> made{folder.Path()};
  while (PathText(made.back()).size() < 400) {
    // Each level adds a separator and 100 characters, so a start of 50 grows to 151, 252, 353 and
    // 454 and stops there. Several short names are needed, since a single one may not be that
    // long.
    made.push_back(made.back() / std::string(100, 'd'));
    fs::create_directory(made.back());
  }
  const fs::path file = made.back() / "report.txt";
  const std::string path = PathText(file);
  EXPECT_FALSE(os.FileExists(path));
  os.WriteWholeFile(path, "first");
  // The second write meets a file that exists, so replacing it is tested at this length too, not
  // only creating it.
  os.WriteWholeFile(path, "second");
  EXPECT_TRUE(os.FileExists(path));
  EXPECT_EQ(os.ReadWholeFile(path), "second");
  // Taken down one name at a time: MinGW's folder walk stops at MAX_PATH.
  std::error_code ignored;
  fs::remove(file, ignored);
  // The walk goes from the deepest folder up and stops before the first, which Scratch removes
  // itself. Removing a folder works only when it is empty, so each success also shows that no
  // temporary file was left in it.
  for (auto at = made.rbegin(); at + 1 != made.rend(); ++at)
    EXPECT_TRUE(fs::remove(*at, ignored)) << "nothing else left in " << PathText(*at);
}

TYPED_TEST(SeamContract, FailedFileCallsNameTheFileAndTheReason) {
  Platform& os = this->backend;
  Scratch folder;
  const fs::path huge = folder / "huge.txt";
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before it is resized.
  std::ofstream(huge, std::ios::binary) << "x";
  fs::resize_file(huge, kWholeFileLimit + 1);  // sparse: no disk space taken
  struct Case {
    std::function<void()> call;
    std::string message;  // its start, before the reason
    std::string reason;   // empty: the system's own words
    const char* why;
  };
  const std::string missing = PathText(folder / "missing.txt");
  const std::string noFolder = PathText(folder.Path() / "no" / "such" / "folder.txt");
  const std::string large = PathText(huge);
  const std::string device = contract::kDevice;
  // An empty reason marks a failure whose wording belongs to the system and differs between
  // backends. The other two reasons are the program's own and must match exactly.
  const Case cases[] = {
      {[&] { os.ReadWholeFile(missing); }, "Cannot open \"" + missing + "\": ", "",
       "a file that is not there"},
      {[&] { os.WriteWholeFile(noFolder, "new"); }, "Cannot write \"" + noFolder + "\": ", "",
       "a folder that is not there"},
      {[&] { os.ReadWholeFile(large); },
       "Cannot open \"" + large + "\": ", std::string(kTooLargeReason), "one byte past 128 MiB"},
      {[&] { os.ReadWholeFile(device); },
       "Cannot open \"" + device + "\": ", "it is not a regular file", "a device"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.why << ": no error";
    } catch (const RuntimeError& e) {
      const std::string message = e.what();
      // The start is asserted first, so the position given to substr below lies within the
      // message.
      ASSERT_TRUE(message.starts_with(c.message)) << c.why << ": " << message;
      if (c.reason.empty()) {
        EXPECT_GT(message.size(), c.message.size()) << c.why << ": the system's reason";
      } else {
        EXPECT_EQ(message.substr(c.message.size()), c.reason) << c.why;
      }
    }
  }
  // A failed read must not create the file it was looking for.
  EXPECT_FALSE(os.FileExists(missing));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"huge.txt"}) << "nothing left behind";
}

}  // namespace
}  // namespace veyrant
