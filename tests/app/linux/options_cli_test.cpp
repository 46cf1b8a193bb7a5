// The option table where users meet it: --help, the manual page and the
// shell's completion list the same options, and the built program takes its
// command line as scripts expect.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/platform.h"
#include "shell.h"

namespace {

using veyrant::testing::ReadFile;
using veyrant::testing::Result;
using veyrant::testing::Shell;

std::string Exe() { return VEYRANT_EXE; }

// Every name the table gives an option, short ones too.
std::set<std::string> TableNames() {
  std::set<std::string> names;
  for (const veyrant::OptionRow& row : veyrant::CommandLineOptions())
    for (const std::string_view name : {row.name, row.shortName})
      if (!name.empty()) names.emplace(name);
  return names;
}

// The options a heading names: "-h, --help" and "--report [FILE]" alike.
void AddNames(const std::string& heading, std::set<std::string>& names) {
  std::istringstream parts(heading);
  for (std::string word; parts >> word;) {
    if (word.ends_with(',')) word.pop_back();
    if (word.starts_with('-')) names.insert(word);
  }
}

// The list of --help: the lines that begin with an option, up to the gap
// before their text.
std::set<std::string> HelpNames(const std::string& help) {
  std::set<std::string> names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("  -")) AddNames(line.substr(2, line.find("  ", 2) - 2), names);
  return names;
}

// The tags of the manual's OPTIONS section, without roff's fonts and escapes.
std::set<std::string> ManualNames(const std::string& manual) {
  std::set<std::string> names;
  const std::size_t start = manual.find("\n.SH OPTIONS\n");
  const std::size_t end = manual.find("\n.SH ", start + 1);
  std::istringstream lines(manual.substr(start, end - start));
  bool tag = false;
  for (std::string line; std::getline(lines, line);) {
    if (tag) {
      std::string plain;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 2 < line.size() && line[i + 1] == 'f') {
          i += 2;  // \fB, \fI, \fR
        } else if (line[i] != '\\') {
          plain += line[i];
        }
      }
      AddNames(plain, names);
    }
    tag = line == ".TP";
  }
  return names;
}

TEST(Options, HelpManualAndCompletionListTheTablesOptions) {
  const Result help = Shell(Exe() + " --help");
  ASSERT_EQ(help.status, 0);
  EXPECT_EQ(HelpNames(help.out), TableNames());
  const std::string manual = ReadFile(VEYRANT_MANUAL);
  EXPECT_EQ(ManualNames(manual), TableNames());
  // Both show every form of the synopsis the table makes.
  for (const char* form : {"veyrant --report [FILE]", "veyrant --compare OLD NEW",
                           "veyrant --summary FILE...", "veyrant --help | --version"})
    EXPECT_NE(help.out.find(form), std::string::npos) << form;
  EXPECT_NE(manual.find("\\fBveyrant\\fR \\fB\\-\\-compare\\fR \\fIOLD\\fR \\fINEW\\fR"),
            std::string::npos);
  // The completion offers them all, after a dash.
  const std::string completion = ReadFile(VEYRANT_COMPLETION);
  std::set<std::string> offered;
  const std::string list = "COMPREPLY=($(compgen -W '";
  const std::size_t at = completion.find(list + "-");
  ASSERT_NE(at, std::string::npos);
  AddNames(completion.substr(at + list.size(),
                             completion.find('\'', at + list.size()) - at - list.size()),
           offered);
  EXPECT_EQ(offered, TableNames());
}

class OptionsCli : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(Shell(Exe() + " --report '" + Path("a.txt") + "'").status, 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Runs a bash command line in the test's folder: process substitution
  // is bash's.
  Result Bash(const std::string& script, bool errorsToo = true) const {
    const std::string file = Path("script.sh");
    std::ofstream(file) << "cd '" << dir_.string() << "' || exit 99\nveyrant() { '" << Exe()
                        << "' \"$@\"; }\n"
                        << script << "\n";
    return Shell("bash '" + file + "'" + (errorsToo ? " 2>&1" : " 2>/dev/null"));
  }

private:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("veyrant-options-" + std::to_string(getpid()));
};

// What bash offers for the words, the last being the one completed.
TEST_F(OptionsCli, BashCompletesOptionsFormatsAndSections) {
  struct Case {
    std::vector<std::string> words;
    std::string offered;
  };
  const Case cases[] = {
      {{"veyrant", "--for"}, "--format\n"},
      {{"veyrant", "--report", "--format", ""}, "text\njson\nhtml\n"},
      {{"veyrant", "--format", "=", "j"}, "json\n"},
      {{"veyrant", "--format", "="}, "text\njson\nhtml\n"},
      {{"veyrant", "--report", "--section", "cpu,me"}, "cpu,Memory\n"},
      {{"veyrant", "--section", "reg"}, "Region\\ Locale\n"},
      {{"veyrant", "--section", "x"}, ""},
      {{"veyrant", "--summary", "--", "--f"}, ""},  // a file, not an option
      {{"veyrant", "-h"}, "-h\n"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += " '" + word + "'";
    const Result r = Bash("source '" VEYRANT_COMPLETION "'\nCOMP_WORDS=(" + words +
                          ")\nCOMP_CWORD=" + std::to_string(c.words.size() - 1) +
                          "\n_veyrant\nfor w in \"${COMPREPLY[@]}\"; do echo \"$w\"; done");
    EXPECT_EQ(r.out, c.offered) << words;
  }
}

// The forms scripts write: options in any order, "-" and "--", --help
// anywhere, and errors that name what they are about.
TEST_F(OptionsCli, TheConventionsScriptsExpect) {
  struct Case {
    std::string script;
    int status;
    std::string out;  // the start of what it prints, standard error too
  };
  const Case cases[] = {
      {"veyrant --report --format json out.json && head -c 1 out.json", 0, "{"},
      {"veyrant --report -", 0, "[General]\r\n"},
      {"veyrant --report -- - | head -c 9", 0, "[General]"},
      {"veyrant --report ''", 2, "veyrant: empty file name: \"\"\nTry 'veyrant --help'.\n"},
      {"veyrant --report a.txt b.txt", 2, "veyrant: unexpected argument: \"b.txt\"\n"},
      {"veyrant --compare --all a.txt a.txt", 0, ""},
      {"veyrant --compare a.txt --json a.txt", 0, "{\n  \"old\": \"a.txt\""},
      {"veyrant --compare a.txt - < a.txt", 0, ""},
      {"cat a.txt | veyrant --compare - a.txt", 0, ""},
      // Another shell's report: its environment is its own.
      {"veyrant --compare --section cpu,memory <(veyrant --report) a.txt", 0, ""},
      {"mkfifo fifo && { cat a.txt > fifo & } && veyrant --compare fifo a.txt", 0, ""},
      {"veyrant --summary a.txt ./a.txt a.txt", 0, "2 reports, all agree\n"},
      {"veyrant --report --help", 0, "Usage: veyrant [FILE] [--details]\n"},
      {"veyrant --bogus -h", 0, "Usage: veyrant [FILE] [--details]\n"},
      {"veyrant --compare a.txt --version", 0, "Veyrant "},
      {"veyrant --json --report | head -c 1", 0, "{"},
      {"veyrant --report --section cpu | head -3 | tail -1", 0, "Date = "},
      {"veyrant --section nope --report", 2, "veyrant: unknown section: \"nope\" (General, "},
  };
  for (const Case& c : cases) {
    const Result r = Bash(c.script);
    EXPECT_EQ(r.status, c.status) << c.script << "\n" << r.out;
    EXPECT_TRUE(r.out.starts_with(c.out)) << c.script << "\n" << r.out;
  }
}

// A pipe has no size to ask: it is read up to the limit, and one byte more
// is refused as a file is.
TEST_F(OptionsCli, APipeBeyondTheLimitIsRefused) {
  const Result r = Bash("head -c " + std::to_string(veyrant::kWholeFileLimit + 1) +
                        " /dev/zero | veyrant --compare - a.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "veyrant: Cannot open \"-\": " + std::string(veyrant::kTooLargeReason) + "\n");
}

}  // namespace
