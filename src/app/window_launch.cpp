#include "window_launch.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/advance_report.h"

namespace veyrant {

namespace {

std::string OwnFolder() {
  std::array<char, 4096> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  const std::string exe(path.data(), static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

// What the window's one call for the prepared report reaches; the report
// stays for the process's life, as the call promises.
AdvanceReport* gAdvance = nullptr;
std::optional<ReportState> gPrepared;

int TakeAdvanceReport(VeyrantPreparedReport* report) {
  if (gAdvance == nullptr) return 0;
  gPrepared = gAdvance->Take();
  gAdvance = nullptr;
  if (!gPrepared) return 0;
  *report = {gPrepared->ReportText.data(), gPrepared->ReportText.size(),
             gPrepared->LastComputerName.data(), gPrepared->LastComputerName.size()};
  return 1;
}

// The toolkit's first text asks fontconfig for its configuration, which
// takes it several milliseconds to read (tens of XML files). Read on a
// thread while the toolkit's own libraries load, it is ready when asked.
// Loaded here first, fontconfig is the copy the toolkit then links to.
class FontconfigWarmer {
public:
  FontconfigWarmer() {
    void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;  // the toolkit will say what is missing
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(::dlsym(library, "FcInit"))) {
      try {
        reader_ = std::thread([init] { init(); });
      } catch (const std::system_error&) {
        // no thread to spare: the toolkit reads it when it asks
      }
    }
  }
  FontconfigWarmer(const FontconfigWarmer&) = delete;
  FontconfigWarmer& operator=(const FontconfigWarmer&) = delete;
  // Before the toolkit starts: from then on the process has one thread again.
  ~FontconfigWarmer() {
    if (reader_.joinable()) reader_.join();
  }

private:
  std::thread reader_;
};

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayNamed() { return Named("DISPLAY") || Named("WAYLAND_DISPLAY"); }

std::optional<int> RunWindowModule(int argc, char** argv, VeyrantNoDisplay noDisplay,
                                   AdvanceReport* advance, const std::string& openFile,
                                   bool details, std::string& error) {
  std::vector<std::string> candidates;
  if (const std::string own = OwnFolder(); !own.empty())
    candidates.push_back(own + "/" + kWindowModuleFile);
  candidates.push_back(std::string(VEYRANT_MODULE_DIR) + "/" + kWindowModuleFile);

  for (const std::string& file : candidates) {
    if (::access(file.c_str(), F_OK) != 0) continue;
    void* module = nullptr;
    {
      const FontconfigWarmer warmer;
      module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (module == nullptr) {
      error = ::dlerror();
      return std::nullopt;
    }
    auto entry = reinterpret_cast<VeyrantWindowMain>(::dlsym(module, kWindowEntry));
    if (entry == nullptr) {
      error = file + ": no entry " + kWindowEntry;
      return std::nullopt;
    }
    // Never unloaded: the toolkit keeps state until the process ends.
    gAdvance = advance;
    return entry(argc, argv, noDisplay, TakeAdvanceReport,
                 openFile.empty() ? nullptr : openFile.c_str(), details ? 1 : 0);
  }
  error = std::string(kWindowModuleFile) + " is in neither " + candidates.front() + " nor " +
          candidates.back();
  return std::nullopt;
}

}  // namespace veyrant
