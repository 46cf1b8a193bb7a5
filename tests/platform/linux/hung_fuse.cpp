// A network file system whose server has stopped answering: the root folder
// can be looked at, but statfs never returns. Mounted by the hang tests as
// type fuse.sshfs, which Veyrant counts among the network file systems.
//   veyrant_hung_fuse MOUNTPOINT   (stays in the foreground; end it with SIGKILL)
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

int GetAttr(const char* path, struct stat* st, fuse_file_info* /*fi*/) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  st->st_mode = S_IFDIR | 0755;
  st->st_nlink = 2;
  return 0;
}

[[noreturn]] int StatFs(const char* /*path*/, struct statvfs* /*st*/) {
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.statfs = StatFs;
  std::string options = "subtype=sshfs,fsname=backup@nas:/export";
  std::string foreground = "-f";
  std::string o = "-o";
  char* args[] = {argv[0], foreground.data(), o.data(), options.data(), argv[1], nullptr};
  return fuse_main(5, args, &operations, nullptr);
}
