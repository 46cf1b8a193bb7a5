// The options for scripts through the built program on this machine: JSON
// against its schema, redaction, comparison, help and usage errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reading/json.h"
#include "reading/redact.h"
#include "report_fixtures.h"
#include "run/sections.h"
#include "shell.h"

namespace {

using veyrant::testing::ReadFile;
using veyrant::testing::Result;
using veyrant::testing::Shell;

std::string Exe() { return VEYRANT_EXE; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class ScriptsCli : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // Runs the program with a probe variable in a UTF-8 locale.
  Result Run(const std::string& args, const std::string& probe = "x") const {
    return Shell("LC_ALL=C.UTF-8 VEYRANT_PROBE=" + probe + " " + Exe() + " " + args);
  }

private:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("veyrant-scripts-" + std::to_string(getpid()));
};

// The machine's own report (with a byte that is not UTF-8 and a control
// character in its environment), its redacted form and both fixtures, which
// are saved reports: their lines have this version's shape, their list of
// sections that of the version that saved them.
TEST_F(ScriptsCli, JsonReportsMatchTheSchema) {
  const std::string probe = "\"$(printf 'caf\\351\\001')\"";
  ASSERT_EQ(Run("--report '" + Path("machine.json") + "' --format json", probe).status, 0);
  ASSERT_EQ(Run("--report --format json --redact > '" + Path("redacted.json") + "'").status, 0);
  ASSERT_EQ(Run("--report --details --format json > '" + Path("details.json") + "'").status, 0);
  for (const char* name : {veyrant::testing::kWindowsReport, veyrant::testing::kLinuxReport})
    Write(std::string(name) + ".saved.json",
          veyrant::ReportJson(veyrant::ParseReport(veyrant::testing::Fixture(name)), false));
  // A laptop's details, which this machine cannot show.
  Write("details.saved.json",
        veyrant::ReportJson(veyrant::ParseReport(veyrant::testing::WithDetails(
                                veyrant::testing::Fixture(veyrant::testing::kLinuxReport))),
                            false));
  const std::string validate = "/usr/bin/python3 '" VEYRANT_VALIDATOR "' ";
  Result check = Shell(validate + "'" VEYRANT_SCHEMA "' " + Path("machine.json") + " " +
                       Path("redacted.json") + " " + Path("details.json") + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "valid: 3 files\n");
  check = Shell(validate + "--saved '" VEYRANT_SCHEMA "' " + Path("*.saved.json") + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "valid: 3 files\n");

  const std::string json = ReadFile(Path("machine.json"));
  EXPECT_NE(json.find("{\"line\": \"VEYRANT_PROBE=caf\xEF\xBF\xBD\\u0001\", \"name\": "
                      "\"VEYRANT_PROBE\", \"value\": \"caf\xEF\xBF\xBD\\u0001\", \"raw\": \"" +
                      std::string("56455952414e545f50524f42453d636166e901") + "\"}"),
            std::string::npos)
      << "the byte kept in raw";
  // Typed fields from this machine's own figures.
  const std::string label = "{\"label\": \"Number of procesors\", \"value\": \"";
  const std::size_t at = json.find(label);
  ASSERT_NE(at, std::string::npos);
  const std::string processors =
      json.substr(at + label.size(), json.find('"', at + label.size()) - at - label.size());
  EXPECT_EQ(json.substr(at, json.find('}', at) + 1 - at),
            label + processors + "\", \"number\": " + processors + "}");
  EXPECT_NE(json.find("\"Network present\", \"value\": \"Yes\", \"boolean\": true}"),
            std::string::npos);

  // A report of chosen sections, in the same schema.
  ASSERT_EQ(Run("--report --section=memory,CPU --json -- -").status, 0);
  ASSERT_EQ(Run("--section memory,CPU --json --report > '" + Path("chosen.json") + "'").status, 0);
  check = Shell(validate + "'" VEYRANT_SCHEMA "' " + Path("chosen.json") + " 2>&1");
  EXPECT_EQ(check.out, "valid: 1 files\n");
  EXPECT_NE(
      ReadFile(Path("chosen.json")).find("\"chosenSections\": [\"General\", \"CPU\", \"Memory\"]"),
      std::string::npos);
}

// The schema writes the sections out for its readers; they must be the
// table's, in its order.
TEST(ReportSchema, ListsTheSectionTablesNamesInOrder) {
  const std::string schema = ReadFile(VEYRANT_SCHEMA);
  std::vector<std::string> names;
  const std::string marker = "\"name\": {\"const\": \"";
  const auto list = schema.find("\"sections\": {");
  ASSERT_NE(list, std::string::npos);
  for (auto at = schema.find(marker, list); at != std::string::npos; at = schema.find(marker, at)) {
    at += marker.size();
    names.push_back(schema.substr(at, schema.find('"', at) - at));
  }
  std::vector<std::string> table;
  std::string details;
  for (const veyrant::Section& section : veyrant::ReportSections()) {
    if (veyrant::InPlainReport(section))
      table.emplace_back(section.name);
    else
      details += (details.empty() ? "\"" : ", \"") + std::string(section.name) + "\"";
  }
  EXPECT_EQ(names, table);
  // The details may follow them, by name.
  EXPECT_NE(schema.find("\"enum\": [" + details + "]"), std::string::npos) << details;
}

TEST_F(ScriptsCli, RedactedReportHidesThisMachinesNames) {
  const std::string host = FirstLine(Shell("hostname").out);
  const std::string user = FirstLine(Shell("id -un").out);
  const Result r = Run("--report --redact", "/srv/" + host + "/data");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\r\nComputer Name = <computer>\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\r\nVEYRANT_PROBE=/srv/<computer>/data\r\n"), std::string::npos);
  EXPECT_EQ(r.out.find("/" + host + "/"), std::string::npos);
  // root is every machine's user and stays; anyone else is hidden.
  const std::string shown = user == "root" ? user : "<user>";
  EXPECT_NE(r.out.find("\r\nUser Name = " + shown + "\r\n"), std::string::npos) << user;

  const Result json = Run("--report --redact --format json");
  EXPECT_NE(json.out.find("\"redacted\": true"), std::string::npos);
  EXPECT_NE(json.out.find("{\"label\": \"Computer Name\", \"value\": \"<computer>\"}"),
            std::string::npos);
}

TEST_F(ScriptsCli, CompareSavedReports) {
  ASSERT_EQ(Run("--report '" + Path("a.txt") + "'").status, 0);
  ASSERT_EQ(Run("--report '" + Path("b.txt") + "'").status, 0);
  const Result same = Run("--compare '" + Path("a.txt") + "' '" + Path("b.txt") + "'");
  EXPECT_EQ(same.status, 0) << same.out;
  EXPECT_EQ(same.out, "");

  const std::string user = FirstLine(Shell("id -un").out);
  Write("c.txt", veyrant::testing::Edited(ReadFile(Path("b.txt")), "\r\nUser Name = " + user,
                                          "\r\nUser Name = someone-else"));
  const Result changed = Run("--compare '" + Path("a.txt") + "' '" + Path("c.txt") + "'");
  EXPECT_EQ(changed.status, 1);
  EXPECT_EQ(changed.out, "[General] User Name: " + user + " -> someone-else\n");

  const Result missing =
      Run("--compare '" + Path("a.txt") + "' '" + Path("missing.txt") + "' 2>&1");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out,
            "veyrant: Cannot open \"" + Path("missing.txt") + "\": No such file or directory\n");
}

// Secrets in this machine's environment, in each of the forms a report
// takes: none of them reaches the text, the JSON or the redacted report.
TEST_F(ScriptsCli, SecretsNeverReachAnyForm) {
  const std::string secrets =
      "DATABASE_URL=postgres://u:pass7@db/x https_proxy=http://bob:hunter8@proxy:3128 "
      "REDIS_URL=redis://:p19@cache:6379 MYSQL_PWD=pw1x DB_PASS=pw2x SSHPASS=pw3x "
      "SENTRY_DSN=https://k3yk3y@sentry.example/1 CI_JOB_JWT=eyJ.pw4x DOCKER_AUTH_CONFIG=pw5x "
      "AZURE_STORAGE_CONNECTION_STRING='AccountName=a;AccountKey=pw6x' XAUTHORITY=/run/xauth ";
  for (const char* form : {"--report", "--report --format json", "--report --redact",
                           "--report --format json --redact"}) {
    const Result r = Shell("env " + secrets + "LC_ALL=C.UTF-8 " + Exe() + " " + form);
    ASSERT_EQ(r.status, 0) << form;
    for (const char* secret :
         {"pass7", "hunter8", "p19", "pw1x", "pw2x", "pw3x", "k3yk3y", "pw4x", "pw5x", "pw6x"})
      EXPECT_EQ(r.out.find(secret), std::string::npos) << form << ": " << secret;
    EXPECT_NE(r.out.find("redis://:<hidden>@cache:6379"), std::string::npos) << form;
    EXPECT_NE(r.out.find("AccountKey=<hidden>"), std::string::npos) << form;
    EXPECT_NE(r.out.find("XAUTHORITY=/run/xauth"), std::string::npos) << form;
  }
}

// Only reports are compared: anything else is exit 2, and what is compared
// never reaches the terminal raw.
TEST_F(ScriptsCli, CompareTakesOnlyReports) {
  ASSERT_EQ(Run("--report '" + Path("a.txt") + "'").status, 0);
  ASSERT_EQ(Run("--report --format json > '" + Path("a.json") + "'").status, 0);
  ASSERT_EQ(Run("--report --format json > '" + Path("b.json") + "'").status, 0);
  const std::string report = ReadFile(Path("a.txt"));
  Write("bom.txt", "\xEF\xBB\xBF" + report);
  std::string cr;
  for (const char ch : report)
    if (ch != '\n') cr += ch;
  Write("cr.txt", cr);
  std::string utf16 = "\xFF\xFE";
  for (const char ch : report) utf16 += {ch, '\0'};
  Write("utf16.txt", utf16);
  Write("utf16-no-bom.txt", utf16.substr(2));
  std::string json16 = "\xFF\xFE";
  for (const char ch : ReadFile(Path("a.json"))) json16 += {ch, '\0'};
  Write("json-utf16.json", json16);
  ASSERT_EQ(Shell("cp /etc/passwd '" + Path("passwd") + "' && cp /etc/passwd '" + Path("passwd2") +
                  "' && head -c 4096 '" + Exe() + "' > '" + Path("binary") + "'")
                .status,
            0);
  const std::string user = FirstLine(Shell("id -un").out);
  Write("escape.txt", veyrant::testing::Edited(report, "\r\nUser Name = " + user,
                                               "\r\nUser Name = \x1B]0;owned\x07\x1B[2J"));
  struct Case {
    const char* why;
    std::string older, newer;
    int status;
  };
  const Case cases[] = {
      {"a byte order mark as Notepad writes it", "a.txt", "bom.txt", 0},
      {"CR line ends", "a.txt", "cr.txt", 0},
      {"two JSON reports, read as JSON", "a.json", "b.json", 0},
      {"JSON against text", "a.json", "a.txt", 0},
      {"UTF-16 with its byte order mark, as Notepad saves it", "a.txt", "utf16.txt", 0},
      {"UTF-16 without a byte order mark", "a.txt", "utf16-no-bom.txt", 2},
      {"the JSON form saved again in UTF-16", "a.json", "json-utf16.json", 0},
      {"a passwd file", "a.txt", "passwd", 2},
      {"two copies of a passwd file", "passwd", "passwd2", 2},
      {"a program", "binary", "a.txt", 2},
      {"an escape sequence in a value", "a.txt", "escape.txt", 1},
  };
  for (const Case& c : cases) {
    const Result r = Run("--compare '" + Path(c.older) + "' '" + Path(c.newer) + "' 2>&1");
    EXPECT_EQ(r.status, c.status) << c.why << "\n" << r.out;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << c.why;
    if (c.status == 2) {
      const std::string bad = c.older == "a.txt" ? c.newer : c.older;
      EXPECT_EQ(r.out, "veyrant: Cannot compare \"" + Path(bad) + "\": not a report\n") << c.why;
    }
  }
  EXPECT_EQ(Run("--compare '" + Path("a.txt") + "' '" + Path("escape.txt") + "'").out,
            "[General] User Name: " + user + " -> \\x1B]0;owned\\x07\\x1B[2J\n");
}

TEST_F(ScriptsCli, UsageErrorsExitTwo) {
  for (const char* args : {"--format xml --report", "--redact", "--compare one.txt", "--all",
                           "--report --compare a b", "--report --format html", "--history"}) {
    const Result r = Shell(Exe() + " " + args + " 2>&1");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.out.find("Try 'veyrant --help'."), std::string::npos) << args << r.out;
  }
}

// Reports saved on Windows in its code pages, read here in the code page of
// their own Language ID, whatever this machine's locale.
TEST_F(ScriptsCli, WindowsReportsInTheirOwnCodePage) {
  struct Case {
    const char* languageId;
    std::string name;   // in the report's code page
    std::string shown;  // in UTF-8
    const char* codePage;
  };
  const Case cases[] = {
      {"1036", "CAF\xC9-PC \x80", "CAF\xC3\x89-PC \xE2\x82\xAC", "1252"},        // French
      {"1049", "\xC8\xE2\xE0\xED", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "1251"},  // Russian
      {"1041", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC", "932"},           // Japanese
  };
  const auto report = [](const std::string& name, const char* languageId) {
    return "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nComputer Name = " + name +
           "\r\n\r\n[System]\r\nOperating System = Microsoft Windows XP (Whistler) \r\n\r\n"
           "[Region Locale]\r\nLanguage ID = " +
           std::string(languageId) + "\r\n\r\n";
  };
  for (const Case& c : cases) {
    Write("windows.txt", report(c.name, c.languageId));
    Write("here.txt", report("here", c.languageId));
    const std::string note = std::string("# \"") + Path("windows.txt") +
                             "\": a Windows report, read in code page " + c.codePage +
                             " (its Language ID " + c.languageId + ")\n";
    const Result compare =
        Run("--compare '" + Path("windows.txt") + "' '" + Path("here.txt") + "'");
    EXPECT_EQ(compare.status, 1) << c.codePage;
    EXPECT_EQ(compare.out, note + "[General] Computer Name: " + c.shown + " -> here\n");
    const Result summary =
        Run("--summary '" + Path("windows.txt") + "' '" + Path("here.txt") + "'");
    EXPECT_NE(summary.out.find("\n" + note), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("  1  " + c.shown + "  [" + c.shown + "]\n"), std::string::npos)
        << summary.out;
  }
}

// The JSON an earlier version wrote is read as it always was.
TEST_F(ScriptsCli, JsonOfSchemaOneIsCompared) {
  const std::string older =
      VEYRANT_REPORT_FIXTURES "/" + std::string(veyrant::testing::kWindowsReportSchema1);
  const std::string text =
      VEYRANT_REPORT_FIXTURES "/" + std::string(veyrant::testing::kWindowsReport);
  const Result same = Run("--compare '" + older + "' '" + text + "'");
  EXPECT_EQ(same.status, 0) << same.out;
  const Result summary = Run("--summary '" + older + "' '" + text + "'");
  EXPECT_EQ(summary.status, 0) << summary.out;
  EXPECT_TRUE(summary.out.starts_with("2 reports, all agree\n")) << summary.out;
}

}  // namespace
