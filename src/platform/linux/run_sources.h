// What one report run asks of the machine, asked once: the environment, the
// mount table, the interfaces, ICU's names of the locale, the CUPS queues,
// the X display and the network file systems.
// The slow ones (ICU's load, libcups's load and its request, the X
// connection, statfs of a network mount) start in forked helpers when the
// run starts, so they overlap the other sections, and each has one deadline
// for its whole answer; the run waits for it only when it reaches the
// section.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/readers.h"
#include "posix/helper_process.h"
#include "posix/xdg_folders.h"

namespace veyrant::lx {

// How long a slow source may take, counted from the run's start.
inline constexpr std::chrono::milliseconds kSourceDeadline{2000};

class ReportSources {
public:
  // `eager` starts the slow sources at once, as a report run wants; else
  // each starts when first asked (one operation called on its own).
  explicit ReportSources(bool eager, std::chrono::milliseconds deadline = kSourceDeadline);

  // The strings of the process environment as taken at the start, empty
  // strings left out. They point into environ's strings, which stay: those
  // of the start for the process's life, and glibc's setenv frees none it made.
  const std::vector<std::string_view>& Environment();
  const std::string& MountInfo();
  // The mount table parsed, for the drives and the network mounts alike.
  const std::vector<MountEntry>& Mounts();
  // HOME and the XDG folders of the environment, for every shell folder.
  const posix::FolderEnvironment& Folders();
  // The user the process runs as, looked up once for the user's name, the
  // network's user name and the home without HOME.
  const std::optional<posix::UserEntry>& User();
  // The local printer and serial ports, read once for both spooler calls.
  const std::vector<PortRecord>& LocalPorts();
  // The network interfaces, for the network's presence and the host's address.
  const std::vector<InterfaceAddress>& Interfaces();
  // ICU's names of the locale the process identifies as (not C). ICU
  // waits on nothing, so where its helper gave no answer (or outside a run)
  // ICU is asked here.
  const LocaleNames& Names();
  // Nothing when the server did not answer in time; an empty list when
  // there is no server.
  const std::optional<std::vector<CupsQueue>>& Queues();
  // Nothing when the display did not answer in time.
  const std::optional<DisplayFacts>& Display();
  // Nothing when the mount did not answer in time or statfs failed.
  std::optional<VolumeSpace> NetworkSpace(const std::string& mountPoint);

private:
  void StartNames();
  void StartQueues();
  // Reads the sources of the last sections (the local ports, the
  // interfaces) while the run would sit waiting for a helper: each is read
  // once all the same, only sooner.
  void ReadAheadOfWaiting();
  void StartDisplay();
  void StartNetworkSpace();

  std::chrono::milliseconds deadline_;
  bool eager_;
  // Each slow source is started once, when the run starts or when asked.
  bool namesStarted_ = false;
  bool queuesStarted_ = false;
  bool displayStarted_ = false;
  bool spaceStarted_ = false;
  std::optional<std::vector<std::string_view>> environment_;
  std::optional<std::string> mountInfo_;
  std::optional<std::vector<MountEntry>> mounts_;
  std::optional<posix::FolderEnvironment> folders_;
  std::optional<std::optional<posix::UserEntry>> user_;
  std::optional<std::vector<PortRecord>> localPorts_;
  std::optional<std::vector<InterfaceAddress>> interfaces_;

  std::unique_ptr<posix::HelperProcess> namesHelper_;
  std::optional<LocaleNames> names_;

  std::unique_ptr<posix::HelperProcess> queuesHelper_;
  std::optional<std::optional<std::vector<CupsQueue>>> queues_;

  std::unique_ptr<posix::HelperProcess> displayHelper_;
  std::optional<std::optional<DisplayFacts>> display_;

  std::vector<std::string> networkMounts_;
  std::unique_ptr<posix::HelperProcess> spaceHelper_;
  std::optional<std::vector<std::optional<VolumeSpace>>> spaces_;
};

// The answers' wire form between a helper and the run: length-prefixed
// fields, so any byte may stand in a name.
void PutField(std::string& out, std::string_view field);
std::optional<std::string> TakeField(std::string_view& in);

std::string EncodeNames(const LocaleNames& names);
std::optional<LocaleNames> DecodeNames(std::string_view wire);
std::string EncodeQueues(const std::vector<CupsQueue>& queues);
std::optional<std::vector<CupsQueue>> DecodeQueues(std::string_view wire);
std::string EncodeDisplay(const DisplayFacts& facts);
std::optional<DisplayFacts> DecodeDisplay(std::string_view wire);

}  // namespace veyrant::lx
