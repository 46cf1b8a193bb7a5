// [Directories]: Windows, system and temporary directories, shell folders.
#include <string_view>

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/ansi_buffer.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

constexpr std::size_t kDirectoryBuffer = 255;
constexpr std::size_t kFolderPathBuffer = 260;  // MAX_PATH

// One report line of [Directories]: Get_SpecialFolder adds the " = " to the label and asks the
// shell for the folder that csidl stands for.
struct Folder {
  std::string_view label;  // without its " = "
  int32_t csidl;
};

// The order here is the order of the lines in the report, and a new row is all a further folder
// needs.
constexpr Folder kFolders[] = {
    {"PROGRAM FILES Directory", kCsidlProgramFiles},
    {"COMMON FILES Directory", kCsidlProgramFilesCommon},
    {"FONTS Folder", kCsidlFonts},
    {labels::kUserProfileDirectory, kCsidlProfile},
    {"User START MENU Directory", kCsidlStartMenu},
    {"User PROGRAM GROUPS Directory", kCsidlPrograms},
    {"User STARTUP Directory", kCsidlStartup},
    {"User DESKTOP Directory", kCsidlDesktopDirectory},
    {"User DOCUMENTS Directory", kCsidlPersonal},
    {"User Document TEMPLATES Directory", kCsidlTemplates},
    {"User RECENTLY used documents Directory", kCsidlRecent},
    {"User SEND TO menu items Directory", kCsidlSendTo},
    {"User APPLICATION DATA Directory", kCsidlAppData},
    {"User FAVORITES Directory", kCsidlFavorites},
};

// The returned length counts ANSI bytes; more than the buffer takes it all.
// The call is the topic's own: a member of a base called through Platform
// would be a call on Platform's address, not on the base's.
std::string DirectoryPath(Platform& os, uint32_t (DirectoriesTopic::*call)(std::span<char>)) {
  AnsiBuffer buffer(os, kDirectoryBuffer);
  DirectoriesTopic& directories = os;
  const uint32_t length = (directories.*call)(buffer.Span());
  return buffer.TextOfLength(os, length);
}

void CollectSysDirectory(Collector& c) {
  c.Append(
      Line("WINDOWS Directory = ", DirectoryPath(c.os, &DirectoriesTopic::GetWindowsDirectoryA)));
  c.Append(
      Line("SYSTEM Directory = ", DirectoryPath(c.os, &DirectoriesTopic::GetSystemDirectoryA)));
  std::string temp = DirectoryPath(c.os, &DirectoriesTopic::GetTempPathA);
  // One only: "C:\" becomes "C:"; a lone "/" is the root, not a separator.
  if (temp.size() > 1 && temp.back() == c.os.PathSeparator()) temp.pop_back();
  c.Append(Line("TEMP Directory = ", temp));
}

void CollectSpecialFolder(Collector& c) {
  for (const Folder& folder : kFolders) {
    const std::string path = Get_SpecialFolderPath(c, folder.csidl);
    c.Append(Line(labels::Assigned(folder.label), path));
  }
}

}  // namespace

const NamedCollector Get_SysDirectory{"Get_SysDirectory", CollectSysDirectory};
const NamedCollector Get_SpecialFolder{"Get_SpecialFolder", CollectSpecialFolder};

std::string Get_SpecialFolderPath(Collector& c, int32_t csidl) {
  ItemIdList list;  // released when it goes out of scope
  if (c.os.SHGetSpecialFolderLocation(csidl, list) != 0) return {};
  AnsiBuffer buffer(c.os, kFolderPathBuffer);
  c.os.SHGetPathFromIDListA(list, buffer.Span());
  std::optional<std::string> path = buffer.TextBeforeNul(c.os);
  if (!path) throw RuntimeError("The shell left no NUL in the folder path");
  return *path;
}

}  // namespace veyrant
