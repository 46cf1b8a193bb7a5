// The floor of the comparison: a C++ program that prints one line and ends,
// linked against the libraries veyrant links (bench/compare.sh builds it
// with the release build's options). Whatever veyrant takes beyond this is
// its own work.
#include <blkid/blkid.h>

#include <iostream>
#include <string>

int main() {
  // One call into libblkid, so the linker keeps it as veyrant does.
  const std::string version = blkid_get_library_version(nullptr, nullptr) > 0 ? "blkid" : "";
  std::cout << "[General]\r\n" << version.size() << "\r\n";
  return 0;
}
