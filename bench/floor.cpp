// The floor of the comparison: a C++ program that prints one line and ends,
// linked against the libraries veyrant links (bench/compare.sh builds it
// with the release build's options). Each argument names a library it
// loads first, as veyrant loads that library in the environment timed:
// libcups with a CUPS server, xcb and XRandR with a display, ICU in a
// German locale. Whatever veyrant takes beyond this is its own work.
#include <blkid/blkid.h>
#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // veyrant's own flags (src/platform/posix/dynamic_library.h)
    if (dlopen(argv[i], RTLD_LAZY | RTLD_LOCAL) == nullptr) {
      std::fprintf(stderr, "floor: %s\n", dlerror());
      return 1;
    }
  }
  // One call into libblkid, so the linker keeps it as veyrant does.
  const std::string version = blkid_get_library_version(nullptr, nullptr) > 0 ? "blkid" : "";
  std::cout << "[General]\r\n" << version.size() << "\r\n";
  return 0;
}
