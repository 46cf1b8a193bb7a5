// The benchmark's runner. It starts every timed program itself (posix_spawn,
// standard input, output and error on /dev/null, an environment built once
// beforehand), so no shell, env or timer of another program is in a figure,
// and every program is treated alike:
//
//   runner time --label L --rounds N [--warmup N] [--pause-ms N] --tools FILE --out FILE
//     N rounds, each running every tool once, the first tool rotated each
//     round and every other round in the opposite order. A run's time is
//     from just before the spawn until the program has exited (what a
//     caller waits for), on the monotonic clock. The runner adopts what a
//     run leaves behind (PR_SET_CHILD_SUBREAPER) and reaps it before the
//     next run starts; the time the last of them ended is kept too.
//   runner memory --label L --runs N --tools FILE --out FILE
//     Follows each run's whole process tree with ptrace (not timed) and
//     writes the tree's peak resident memory as two bounds: the largest
//     single process (a floor) and, at any moment, the sum of the peaks of
//     the processes alive then (a ceiling).
//   runner libraries COMMAND [ARG...]
//     Prints the shared objects any process of the run had mapped when it
//     ended, for the floor to load.
//
// FILE holds one tool a line, its fields separated by tabs: its name; then
// NAME=VALUE strings its environment has beside the runner's own (in place
// of those of the same names), and @mnt=PATH for a mount namespace to run
// it in; then its program and arguments. The records written to OUT are
// tab-separated lines, appended; the load average is written at the start
// and end of each block.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct Tool {
  std::string name;
  std::string path;  // argv[0] found on PATH once, so no run pays the search
  std::vector<std::string> args;
  std::vector<std::string> environment;
  int mountNamespace = -1;  // the namespace it runs in, when not the runner's
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "runner: %s\n", message.c_str());
  std::exit(2);
}

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  Fail("not found on PATH: " + name);
}

// The runner's environment with the tool's own strings in place of those
// of the same names, or after them.
std::vector<std::string> Environment(const std::vector<std::string>& own) {
  std::vector<std::string> strings;
  std::map<std::string, size_t> at;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string string = *entry;
    at[string.substr(0, string.find('='))] = strings.size();
    strings.push_back(string);
  }
  for (const std::string& string : own) {
    const auto found = at.find(string.substr(0, string.find('=')));
    if (found != at.end()) {
      strings[found->second] = string;
    } else {
      at[string.substr(0, string.find('='))] = strings.size();
      strings.push_back(string);
    }
  }
  return strings;
}

bool IsAssignment(const std::string& field) {
  const size_t equals = field.find('=');
  if (equals == 0 || equals == std::string::npos) return false;
  return std::all_of(
      field.begin(), field.begin() + static_cast<std::ptrdiff_t>(equals),
      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A line: the tool's name; then, as env(1) takes them, NAME=VALUE strings
// for its environment, and @mnt=PATH for a mount namespace to run it in
// (as /proc/PID/ns/mnt names one); then its program and arguments.
std::vector<Tool> ReadTools(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail("cannot read " + file);
  std::vector<Tool> tools;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::stringstream fields(line);
    Tool tool;
    std::getline(fields, tool.name, '\t');
    std::vector<std::string> own;
    std::string field;
    while (std::getline(fields, field, '\t')) {
      const bool before = tool.args.empty();  // before the program's own fields
      if (before && field.rfind("@mnt=", 0) == 0) {
        tool.mountNamespace = open(field.c_str() + 5, O_RDONLY | O_CLOEXEC);
        if (tool.mountNamespace < 0) Fail("cannot open " + field.substr(5));
      } else if (before && IsAssignment(field)) {
        own.push_back(field);
      } else {
        tool.args.push_back(field);
      }
    }
    if (tool.args.empty()) Fail("no command for " + tool.name);
    tool.path = FindOnPath(tool.args.front());
    tool.environment = Environment(own);
    tools.push_back(std::move(tool));
  }
  if (tools.empty()) Fail("no tools in " + file);
  return tools;
}

std::vector<char*> Envp(Tool& tool) {
  std::vector<char*> envp;
  envp.reserve(tool.environment.size() + 1);
  for (auto& string : tool.environment) envp.push_back(string.data());
  envp.push_back(nullptr);
  return envp;
}

// Runs in the tool's mount namespace until it goes out of scope; the tool
// inherits it.
class InNamespace {
public:
  explicit InNamespace(const Tool& tool) : entered_(tool.mountNamespace >= 0) {
    if (entered_ && setns(tool.mountNamespace, CLONE_NEWNS) != 0) {
      Fail("setns: " + std::string(std::strerror(errno)));
    }
  }
  ~InNamespace() {
    if (entered_) setns(Own(), CLONE_NEWNS);
  }
  InNamespace(const InNamespace&) = delete;
  InNamespace& operator=(const InNamespace&) = delete;
  static int Own() {
    static const int own = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    return own;
  }

private:
  bool entered_;
};

std::vector<char*> Argv(Tool& tool) {
  std::vector<char*> argv;
  argv.reserve(tool.args.size() + 1);
  for (auto& arg : tool.args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  std::string five;
  std::string fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A SIGALRM without SA_RESTART, so a blocked wait returns with EINTR.
volatile sig_atomic_t alarmed = 0;
void OnAlarm(int /*signal*/) { alarmed = 1; }

void ArmAlarm(unsigned seconds) {
  alarmed = 0;
  struct sigaction action {};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  alarm(seconds);
}

// The runner's own children: the program it started and whatever the
// program left running, adopted as the subreaper.
std::vector<pid_t> Children() {
  std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/children");
  std::vector<pid_t> pids;
  pid_t pid = 0;
  while (in >> pid) pids.push_back(pid);
  return pids;
}

struct Run {
  double rootUs = 0;  // until the program itself exited
  double treeUs = 0;  // until the last process of its tree exited
  int status = 0;
  long reapedKb = 0;  // the sum of ru_maxrss over every process the runner reaped
  int leftover = 0;   // processes still running 10 s after the program exited, then killed
};

constexpr unsigned kRunLimitSeconds = 300;
constexpr unsigned kLeftoverSeconds = 10;

Run TimeOne(Tool& tool, int devnull) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_adddup2(&actions, devnull, fd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  auto argv = Argv(tool);
  auto envp = Envp(tool);
  const InNamespace in(tool);

  Run run;
  pid_t pid = 0;
  ArmAlarm(kRunLimitSeconds);
  const int64_t start = NowNs();
  const int spawned =
      posix_spawn(&pid, tool.path.c_str(), &actions, &attributes, argv.data(), envp.data());
  if (spawned != 0) Fail("cannot start " + tool.path + ": " + std::strerror(spawned));
  rusage usage{};
  while (wait4(pid, &run.status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait4: " + std::string(std::strerror(errno)));
    if (alarmed != 0) kill(pid, SIGKILL);
  }
  const int64_t end = NowNs();
  run.rootUs = static_cast<double>(end - start) / 1000.0;
  run.reapedKb = usage.ru_maxrss;
  int64_t last = end;
  ArmAlarm(kLeftoverSeconds);
  for (;;) {
    int status = 0;
    const pid_t reaped = wait4(-1, &status, 0, &usage);
    if (reaped > 0) {
      last = NowNs();
      run.reapedKb += usage.ru_maxrss;
    } else if (errno == EINTR && alarmed != 0) {
      for (const pid_t child : Children()) {
        kill(child, SIGKILL);
        ++run.leftover;
      }
      alarmed = 0;
    } else if (errno != EINTR) {
      break;  // ECHILD: the whole tree is gone
    }
  }
  alarm(0);
  run.treeUs = static_cast<double>(last - start) / 1000.0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// --- Following a run's process tree --------------------------------------

// One address space: a process from its fork (or exec) to its exec (or end).
struct Space {
  int64_t start = 0;
  int64_t end = -1;  // still there
  long peakKb = 0;
};

struct Trace {
  std::vector<Space> spaces;
  std::set<std::string> libraries;
  int status = 0;
  int leftover = 0;
};

std::optional<long> StatusField(pid_t tid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(tid) + "/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return std::nullopt;
}

pid_t GroupOf(pid_t tid) { return static_cast<pid_t>(StatusField(tid, "Tgid").value_or(tid)); }

void ReadLibraries(pid_t tid, std::set<std::string>& libraries) {
  std::ifstream in("/proc/" + std::to_string(tid) + "/maps");
  std::string line;
  while (std::getline(in, line)) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos && path.find(" (deleted)") == std::string::npos) {
      libraries.insert(path);
    }
  }
}

// Stops each process of the tree at its execve, while its old address
// space is still there to be read. The i386 numbers are for 32-bit
// programs on a 64-bit kernel.
void StopAtExec() {
  constexpr uint32_t kI386Execve = 11;
  constexpr uint32_t kI386Execveat = 358;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 6, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 5, 0),
      BPF_STMT(BPF_JMP | BPF_JA | BPF_K, 5),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_I386, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kI386Execve, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kI386Execveat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    _exit(126);
  }
}

Trace Follow(Tool& tool, bool libraries) {
  auto argv = Argv(tool);
  auto envp = Envp(tool);
  const InNamespace in(tool);
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t root = fork();
  if (root < 0) Fail("fork: " + std::string(std::strerror(errno)));
  if (root == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    StopAtExec();
    dup2(devnull, 0);
    dup2(devnull, 1);
    if (!libraries) dup2(devnull, 2);
    execve(tool.path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(devnull);
  int status = 0;
  waitpid(root, &status, __WALL);
  constexpr long kOptions = PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                            PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_TRACESECCOMP |
                            PTRACE_O_EXITKILL;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): ptrace takes its number as a pointer
  ptrace(PTRACE_SETOPTIONS, root, nullptr, reinterpret_cast<void*>(kOptions));

  Trace trace;
  int64_t moment = 0;  // each stop the tracer sees is a moment
  struct Process {
    int space = -1;  // -1 while it shares its parent's (vfork) or is the runner's own copy
    bool known = false;
  };
  std::map<pid_t, pid_t> groupOf;  // thread → process
  std::map<pid_t, Process> processes;
  std::set<pid_t> stopExpected;  // new tasks start with a SIGSTOP of their own
  std::set<pid_t> stopSeen;
  groupOf[root] = root;
  processes[root] = Process{-1, true};
  auto note = [&](pid_t tid) {
    const auto group = groupOf.find(tid);
    if (group == groupOf.end()) return;
    const auto process = processes.find(group->second);
    if (process == processes.end() || process->second.space < 0) return;
    if (const auto peak = StatusField(tid, "VmHWM")) {
      Space& space = trace.spaces[static_cast<size_t>(process->second.space)];
      space.peakKb = std::max(space.peakKb, *peak);
    }
  };
  auto open_space = [&](pid_t group, int64_t at) {
    trace.spaces.push_back(Space{at, -1, 0});
    processes[group].space = static_cast<int>(trace.spaces.size() - 1);
  };
  auto close_space = [&](pid_t group) {
    auto& process = processes[group];
    if (process.space >= 0) trace.spaces[static_cast<size_t>(process.space)].end = moment;
    process.space = -1;
  };
  // A task met first by its own stop or first by its parent's event: the
  // earlier of the two is when its address space is counted from.
  std::map<pid_t, int64_t> firstSeen;
  auto adopt = [&](pid_t tid, bool sharesMemory) {
    const pid_t group = GroupOf(tid);
    groupOf[tid] = group;
    if (group != tid) return;  // a thread
    auto& process = processes[group];
    if (process.known) return;
    process.known = true;
    if (!sharesMemory) open_space(group, firstSeen.count(tid) ? firstSeen[tid] : moment);
  };

  ArmAlarm(kRunLimitSeconds);
  ptrace(PTRACE_CONT, root, nullptr, nullptr);
  bool rootDone = false;
  while (!groupOf.empty()) {
    const pid_t tid = waitpid(-1, &status, __WALL);
    if (tid < 0) {
      if (errno == EINTR && alarmed != 0) {
        for (const auto& [thread, group] : groupOf) kill(thread, SIGKILL);
        trace.leftover = static_cast<int>(processes.size());
        alarmed = 0;
        continue;
      }
      if (errno == EINTR) continue;
      break;
    }
    ++moment;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      const auto group = groupOf.find(tid);
      if (group != groupOf.end()) {
        if (group->second == tid) {
          close_space(tid);
          processes.erase(tid);
        }
        groupOf.erase(group);
      }
      if (tid == root) {
        trace.status = status;
        rootDone = true;
        ArmAlarm(kLeftoverSeconds);
      }
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    int deliver = 0;
    const int event = status >> 16;
    const int signal = WSTOPSIG(status);
    if (!groupOf.count(tid) && signal == SIGSTOP && event == 0) {
      // A new task's first stop, before its parent's event.
      firstSeen[tid] = moment;
      stopSeen.insert(tid);
      groupOf[tid] = GroupOf(tid);
      ptrace(PTRACE_CONT, tid, nullptr, nullptr);
      continue;
    }
    switch (event) {
      case PTRACE_EVENT_FORK:
      case PTRACE_EVENT_VFORK:
      case PTRACE_EVENT_CLONE: {
        unsigned long child = 0;
        ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &child);
        const auto task = static_cast<pid_t>(child);
        adopt(task, event == PTRACE_EVENT_VFORK);
        if (!stopSeen.erase(task)) stopExpected.insert(task);
        break;
      }
      case PTRACE_EVENT_EXEC: {
        unsigned long former = 0;
        ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &former);
        if (static_cast<pid_t>(former) != tid) groupOf.erase(static_cast<pid_t>(former));
        groupOf[tid] = tid;
        close_space(tid);
        open_space(tid, moment);
        break;
      }
      case PTRACE_EVENT_SECCOMP:
        note(tid);
        break;
      case PTRACE_EVENT_EXIT:
        note(tid);
        if (libraries) ReadLibraries(tid, trace.libraries);
        break;
      case 0:
        if (signal == SIGSTOP && stopExpected.erase(tid)) break;
        {
          siginfo_t info{};
          // A group stop has no signal to pass on.
          if (ptrace(PTRACE_GETSIGINFO, tid, nullptr, &info) == 0) deliver = signal;
        }
        break;
      default:
        break;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the signal to pass on, as a pointer
    ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(deliver)));
  }
  alarm(0);
  if (!rootDone) trace.status = -1;
  // Zombies of adopted processes the tracer saw end.
  while (waitpid(-1, &status, __WALL | WNOHANG) > 0) {
  }
  return trace;
}

// The most the tree can have held at once: at every moment, the sum of the
// peaks of the address spaces alive then.
long Ceiling(const std::vector<Space>& spaces) {
  std::vector<std::pair<int64_t, long>> changes;
  for (const Space& space : spaces) {
    changes.emplace_back(space.start, space.peakKb);
    changes.emplace_back(space.end < 0 ? INT64_MAX : space.end, -space.peakKb);
  }
  // At the same moment an ending space goes before a starting one.
  std::sort(changes.begin(), changes.end());
  long now = 0;
  long most = 0;
  for (const auto& [moment, change] : changes) {
    now += change;
    most = std::max(most, now);
  }
  return most;
}

// --- Command line ---------------------------------------------------------

struct Options {
  std::string label;
  std::string tools;
  std::string out;
  int rounds = 0;
  int warmup = 0;
  int pauseMs = 0;
  int runs = 1;
};

Options Parse(int argc, char** argv, int first) {
  Options options;
  for (int i = first; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) Fail("no value for " + flag);
    const std::string value = argv[i + 1];
    if (flag == "--label") {
      options.label = value;
    } else if (flag == "--tools") {
      options.tools = value;
    } else if (flag == "--out") {
      options.out = value;
    } else if (flag == "--rounds") {
      options.rounds = std::stoi(value);
    } else if (flag == "--warmup") {
      options.warmup = std::stoi(value);
    } else if (flag == "--pause-ms") {
      options.pauseMs = std::stoi(value);
    } else if (flag == "--runs") {
      options.runs = std::stoi(value);
    } else {
      Fail("unknown option " + flag);
    }
  }
  if (options.label.empty() || options.tools.empty() || options.out.empty()) {
    Fail("--label, --tools and --out are needed");
  }
  return options;
}

FILE* OpenOut(const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "a");
  if (out == nullptr) Fail("cannot write " + path);
  return out;
}

void WriteLoad(FILE* out, const std::string& label, const char* when) {
  std::fprintf(out, "load\t%s\t%s\t%s\t%s\n", label.c_str(), when, LoadAverage().c_str(),
               UtcNow().c_str());
  std::fflush(out);
}

int TimeBlock(const Options& options) {
  auto tools = ReadTools(options.tools);
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devnull < 0) Fail("cannot open /dev/null");
  FILE* out = OpenOut(options.out);
  WriteLoad(out, options.label, "start");
  const timespec pause{options.pauseMs / 1000, static_cast<long>(options.pauseMs % 1000) * 1000000};
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, int> failures;
  const size_t count = tools.size();
  for (int round = -options.warmup; round < options.rounds; ++round) {
    const auto first = static_cast<size_t>(round + options.warmup) % count;
    // Every other round runs backwards, so that each program follows each
    // of its neighbours as often as it goes before it: a program run right
    // after another that touched the same pages (veyrant with --details
    // after veyrant) starts warmer.
    const bool backwards = (round + options.warmup) % 2 == 1;
    for (size_t k = 0; k < count; ++k) {
      Tool& tool = tools[backwards ? (first + count - k) % count : (first + k) % count];
      if (options.pauseMs > 0) nanosleep(&pause, nullptr);
      const Run run = TimeOne(tool, devnull);
      if (round < 0) continue;
      std::fprintf(out, "run\t%s\t%d\t%zu\t%s\t%.1f\t%.1f\t%d\t%ld\t%d\n", options.label.c_str(),
                   round, k, tool.name.c_str(), run.rootUs, run.treeUs, run.status, run.reapedKb,
                   run.leftover);
      times[tool.name].push_back(run.rootUs / 1000.0);
      if (run.status != 0) ++failures[tool.name];
    }
  }
  WriteLoad(out, options.label, "end");
  std::fclose(out);
  std::fprintf(stderr, "%s (%d rounds):", options.label.c_str(), options.rounds);
  for (const Tool& tool : tools) {
    std::fprintf(stderr, " %s %.2f ms%s", tool.name.c_str(), Median(times[tool.name]),
                 failures[tool.name] > 0 ? " (failed)" : "");
  }
  std::fprintf(stderr, "\n");
  return 0;
}

int MemoryBlock(const Options& options) {
  auto tools = ReadTools(options.tools);
  FILE* out = OpenOut(options.out);
  for (int run = 0; run < options.runs; ++run) {
    for (Tool& tool : tools) {
      const Trace trace = Follow(tool, false);
      long largest = 0;
      for (const Space& space : trace.spaces) largest = std::max(largest, space.peakKb);
      std::fprintf(out, "memory\t%s\t%d\t%s\t%ld\t%ld\t%zu\t%d\t%d\n", options.label.c_str(), run,
                   tool.name.c_str(), largest, Ceiling(trace.spaces), trace.spaces.size(),
                   trace.status, trace.leftover);
    }
  }
  std::fclose(out);
  return 0;
}

int Libraries(int argc, char** argv) {
  Tool tool;
  tool.name = "libraries";
  for (int i = 2; i < argc; ++i) tool.args.emplace_back(argv[i]);
  if (tool.args.empty()) Fail("libraries: no command");
  tool.path = FindOnPath(tool.args.front());
  tool.environment = Environment({});
  const Trace trace = Follow(tool, true);
  for (const std::string& library : trace.libraries) std::printf("%s\n", library.c_str());
  return trace.status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: runner time|memory|libraries ...");
  // Whatever a run leaves running is adopted here and reaped before the next.
  prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  InNamespace::Own();  // the runner's own namespace, before any tool's
  const std::string mode = argv[1];
  if (mode == "time") return TimeBlock(Parse(argc, argv, 2));
  if (mode == "memory") return MemoryBlock(Parse(argc, argv, 2));
  if (mode == "libraries") return Libraries(argc, argv);
  Fail("unknown mode " + mode);
}
