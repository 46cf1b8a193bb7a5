/*
 * Parses the command line by looking arguments up in a table of rows, and writes the help text,
 * the manual's roff and the bash completion by walking the same rows. A row's callbacks store a
 * value or the files in a CommandLine and return an error text or nothing. ParseCommandLine runs
 * an option's callback as it reads, but the mode's file callback and the check of options against
 * the mode only after the last argument, since the mode may stand behind its options. The help and
 * the manual share SynopsisLines, Heading and Styled, and differ in the Style they pass.
 */
#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <utility>

#include "reading/compare.h"
#include "run/sections.h"

namespace veyrant {

namespace {

// An argument as an error names it: quoted, and nothing in it that a
// terminal would obey.
std::string Quoted(std::string_view argument) { return "\"" + Printable(argument) + "\""; }

// The file callbacks move names out of `files` without checking counts or empty names themselves:
// ParseCommandLine has done both before it calls one.
std::optional<std::string> TakeWindowFiles(CommandLine& command, std::vector<std::string>& files) {
  if (!files.empty()) command.openFile = std::move(files[0]);
  return std::nullopt;
}

// "-" leaves reportFile empty, which is how CommandLine says standard output, so the two spellings
// end in the same state.
std::optional<std::string> TakeReportFiles(CommandLine& command, std::vector<std::string>& files) {
  if (!files.empty() && files[0] != kStandardStream) command.reportFile = std::move(files[0]);
  return std::nullopt;
}

// Indexes two files unchecked: the --compare row's fewestFiles and mostFiles are both 2, and
// ParseCommandLine holds to them before calling. Lowering fewestFiles would need a check here.
std::optional<std::string> TakeCompareFiles(CommandLine& command, std::vector<std::string>& files) {
  if (files[0] == kStandardStream && files[1] == kStandardStream)
    return "standard input (\"-\") can be read only once";
  command.compareOld = std::move(files[0]);
  command.compareNew = std::move(files[1]);
  return std::nullopt;
}

// A report named twice is one report: a glob and a name that it matches
// must not count a machine twice.
std::optional<std::string> TakeSummaryFiles(CommandLine& command, std::vector<std::string>& files) {
  // Holds views into the strings of `files`, so those are copied into summaryFiles below, not
  // moved: a moved-from string would spoil the comparison with later names. The order of first
  // mention is kept, and "-" given twice also counts once.
  std::set<std::string_view> named;
  for (std::string& file : files)
    if (named.insert(file).second) command.summaryFiles.push_back(file);
  return std::nullopt;
}

// The files go where --summary puts them; the flag tells that they are to be read as one
// machine's. It can be set before the files are taken because TakeSummaryFiles gives no error.
std::optional<std::string> TakeHistoryFiles(CommandLine& command, std::vector<std::string>& files) {
  command.history = true;
  return TakeSummaryFiles(command, files);
}

// "text or json", "text, json or html".
std::string FormatChoices() {
  const std::vector<FormatRow>& formats = OutputFormats();
  std::string names;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // The last name is joined with " or ", the ones before it with a comma: three rows give "text,
    // json or html", two would give "text or json".
    if (i > 0) names += i + 1 == formats.size() ? " or " : ", ";
    names += formats[i].name;
  }
  return names;
}

// Matches the exact, case-sensitive name, so "JSON" is an unknown format, and so is the empty
// value of "--format=". Whether the format suits the mode is left to Conflict, as the mode may not
// be known yet.
std::optional<std::string> TakeFormat(CommandLine& command, std::string_view value) {
  for (const FormatRow& row : OutputFormats()) {
    if (row.name != value) continue;
    command.format = row.format;
    return std::nullopt;
  }
  return "unknown format: " + Quoted(value) + " (" + FormatChoices() + ")";
}

// Options without a value share the signature of those with one, so that the table can hold both
// in `take`; ParseCommandLine has already refused a value given to them.
std::optional<std::string> TakeJson(CommandLine& command, std::string_view /*value*/) {
  command.format = Format::Json;
  return std::nullopt;
}

std::optional<std::string> TakeRedact(CommandLine& command, std::string_view /*value*/) {
  command.redact = true;
  return std::nullopt;
}

std::optional<std::string> TakeDetails(CommandLine& command, std::string_view /*value*/) {
  command.details = true;
  return std::nullopt;
}

std::optional<std::string> TakeAll(CommandLine& command, std::string_view /*value*/) {
  command.compareAll = true;
  return std::nullopt;
}

// Splits the value at its commas, adds the sections to those an earlier --section gave, and sorts
// the whole list again. An error returns at the first unknown name, with earlier names already
// added; that does no harm, since the parse then ends in Mode::Usage.
std::optional<std::string> TakeSections(CommandLine& command, std::string_view value) {
  for (std::size_t start = 0;;) {
    // With no further comma, find gives npos and min turns it into the end of the value. For
    // "cpu,memory" the first round has comma 3 and name "cpu", the second starts at 4 and has
    // comma 10, the size, which ends the loop. After a trailing comma `start` equals the size,
    // which substr allows, and the name looked up is empty.
    const std::size_t comma = std::min(value.find(',', start), value.size());
    const std::string_view name = value.substr(start, comma - start);
    const Section* section = FindSection(name);
    if (section == nullptr) {
      std::string names;
      for (const Section& row : ReportSections())
        names += (names.empty() ? "" : ", ") + std::string(row.name);
      return "unknown section: " + Quoted(name) + " (" + names + ")";
    }
    // The table's spelling is stored, not the user's, so a section named twice in different ways
    // is found here and added once.
    if (std::ranges::find(command.sections, section->name) == command.sections.end())
      command.sections.emplace_back(section->name);
    if (comma == value.size()) break;
    start = comma + 1;
  }
  // In report order, whatever order they were named in.
  const auto place = [](const std::string& name) {
    // The difference of two pointers is the row's index, which holds only as long as FindSection
    // points into the array that ReportSections() returns. The names sorted came from that table,
    // so the lookup finds them.
    return FindSection(name) - ReportSections().data();
  };
  std::ranges::sort(command.sections, {}, place);
  return std::nullopt;
}

}  // namespace

// A row with an empty goesWith is a mode and needs takeFiles, save --help and --version, which
// return from the parser before files are taken; a row with modes in goesWith needs `take`. The
// vector is built on the first call and never changed, so the parser may keep pointers to rows and
// views of their names. Designated initializers must follow the order of OptionRow's fields.
const std::vector<OptionRow>& CommandLineOptions() {
  static const std::vector<OptionRow> options = {
      {.mode = Mode::Window,
       .files = "[FILE]",
       .mostFiles = 1,
       .takeFiles = TakeWindowFiles,
       .offer = Offer::Files,
       .help = "open the window with the report, or with FILE in it as File > Open... does"},
      {.name = "--report",
       .mode = Mode::Report,
       .files = "[FILE]",
       .mostFiles = 1,
       .takeFiles = TakeReportFiles,
       .offer = Offer::Files,
       .help = "write the report to standard output, or to FILE as Save writes it",
       .manual =
           "Write the report to standard output, or to _FILE_ exactly as the window's Save writes "
           "it: the text in the locale's character set, CR LF line ends, followed by one more CR "
           "LF. A _FILE_ of *-* is standard output; an empty one is a usage error. A new or "
           "regular file is written under a temporary name in the same folder and renamed over "
           "_FILE_ only when complete, keeping the old file's owner, group, mode and ACLs (where "
           "it cannot, or the file has further hard links, the old text is read first, the file "
           "written in place and the old text put back on a failure), so a failure never damages "
           "an existing file; a TERM, INT or HUP signal that ends the program meanwhile takes the "
           "temporary file along. A symbolic link is followed and stays; a device, a FIFO or "
           "standard output (_/dev/stdout_) is written as a stream, never replaced. No "
           "set-user-id or set-group-id file is made."},
      {.name = "--compare",
       .mode = Mode::Compare,
       .files = "OLD NEW",
       .fewestFiles = 2,
       .mostFiles = 2,
       .needs = "two report files",
       .takeFiles = TakeCompareFiles,
       .offer = Offer::Files,
       .help = "list what differs between two saved reports",
       .manual =
           "Compare two saved reports (text in any line ends, with or without a UTF-8 byte order "
           "mark, or the JSON form) by section and label and print what was added, removed and "
           "changed; control characters are printed as \\xHH. Each is a regular file, a pipe or "
           "*-* (standard input, for one of the two) of at most 128 MiB: *veyrant --compare "
           "<(ssh host veyrant --report) mine.txt* compares another machine's report with a "
           "saved one. A text report from Windows whose bytes are not UTF-8 is read in the code "
           "page of its Language ID, and a line beginning with # says so. Values that change by "
           "themselves (date, time, uptime, free amounts) are ignored unless *--all* is given."},
      {.name = "--summary",
       .mode = Mode::Summary,
       .files = "FILE...",
       .fewestFiles = 1,
       .mostFiles = SIZE_MAX,
       .needs = "report files",
       .takeFiles = TakeSummaryFiles,
       .offer = Offer::Files,
       .help = "list the lines whose values differ between many saved reports, with their counts "
               "and the machines of the rarer values",
       .manual =
           "Read many saved reports (of any form that *--compare* reads; a file named twice is "
           "read once) and print every line whose value is not the same in all of them, matched "
           "as *--compare* matches them: each value with the number of reports that have it, "
           "most common first, and the machines that have the rarer ones, by computer name (by "
           "file name where the name is redacted or two reports name the same machine). \"(no "
           "line)\" counts the reports that lack the line, \"(present)\" those that have a line "
           "without a value of its own. Values that change by themselves are left out unless "
           "*--all* is given."},
      {.name = "--history",
       .mode = Mode::History,
       .files = "FILE...",
       .fewestFiles = 1,
       .mostFiles = SIZE_MAX,
       .needs = "report files",
       .takeFiles = TakeHistoryFiles,
       .offer = Offer::Files,
       .help = "the reports as one machine's: what changed and when, in the order of their Date "
               "and Time",
       .manual =
           "Read saved reports as one machine's and print what changed from each to the next and "
           "when, in the order of their Date and Time as each report's own [Region Locale] "
           "formats read them; a report whose moment cannot be read comes after the others. "
           "*--summary* adds the same history for every computer name that more than one report "
           "gives."},
      {.name = "--format",
       .goesWith = {Mode::Report, Mode::Compare, Mode::Summary, Mode::History},
       .offer = Offer::Formats,
       .take = TakeFormat,
       .help = "plain text (the default) or JSON; with --summary and --history also html, one "
               "page to look at",
       .manual =
           "With *--report*: the plain report (the default) or the same report as one JSON "
           "document, each value's text with a typed field beside it where it has one (sizes in "
           "bytes, counts, Yes and No as booleans, the date and time in ISO 8601, each "
           "environment variable's name and value); with *--compare*: the differences as text or "
           "as one JSON document; with *--summary* and *--history*: as text, as one JSON "
           "document, or as *html*, one self-contained page (no network, no script from "
           "elsewhere) with the fleet at a glance, the machines in a table that sorts and "
           "filters, every line that differs with its values, and each machine's report."},
      {.name = "--json",
       .goesWith = {Mode::Report, Mode::Compare, Mode::Summary, Mode::History},
       .take = TakeJson,
       .sameAs = "--format",
       .inSynopsis = false,
       .help = "the same as --format json",
       .manual = "The same as *--format json*."},
      {.name = "--redact",
       .goesWith = {Mode::Report},
       .take = TakeRedact,
       .help = "names, addresses and serials become placeholders",
       .manual = "With *--report*: replace every identifying value (computer, host and user "
                 "names, domain, logon server, IP addresses, volume serial numbers, printer queue "
                 "names, and with *--details* the disks' and the machine's serial numbers, its "
                 "UUID and its asset tag) wherever it occurs by a placeholder such as "
                 "<computer>."},
      {.name = "--details",
       .goesWith = {Mode::Window, Mode::Report},
       .take = TakeDetails,
       .help = "also the details: processor, graphics, disks, battery, machine and session",
       .manual =
           "Add the details' sections (see REPORT SECTIONS) after [Printers]: with *--report* in "
           "the text and the JSON; alone it starts the window with File > Details checked. "
           "Without it the report is the fourteen sections alone. A detail the system does not "
           "tell is left out, and a source that cannot be read gives its section's error line."},
      {.name = "--all",
       .goesWith = {Mode::Compare, Mode::Summary, Mode::History},
       .take = TakeAll,
       .help = "also values that change by themselves",
       .manual = "With *--compare* and *--summary*: also the values that change by themselves."},
      {.name = "--section",
       .goesWith = {Mode::Report, Mode::Compare, Mode::Summary, Mode::History},
       .value = "NAME[,NAME...]",
       .offer = Offer::Sections,
       .take = TakeSections,
       .repeatable = true,
       .help = "only these sections, after [General]; NAME is a header without its brackets, in "
               "any letter case",
       .manual =
           "With *--report*, *--compare* and *--summary*: only the sections named, in report "
           "order and always after [General], which makes a report of the rest: each _NAME_ a "
           "header without its brackets, in any letter case (*--section cpu,memory*); a section "
           "of the details is written when named, without *--details*. Given again, it adds its "
           "names. An unknown name is a usage error that lists them all."},
      {.name = "--help",
       .shortName = "-h",
       .mode = Mode::Help,
       .help = "show this help and exit",
       .manual = "Show the options and exit, wherever it stands before *--*."},
      {.name = "--version",
       .mode = Mode::Version,
       .help = "show the version and exit",
       .manual = "Show the version and exit, wherever it stands before *--*."},
  };
  return options;
}

// A new row here reaches the parser, its error texts, the synopsis, the help and the completion
// without further changes. The goesWith of --format must still name each mode listed here, or
// Conflict refuses the option before it looks at the format.
const std::vector<FormatRow>& OutputFormats() {
  static const std::vector<FormatRow> formats = {
      {"text", Format::Text, {Mode::Report, Mode::Compare, Mode::Summary, Mode::History}},
      {"json", Format::Json, {Mode::Report, Mode::Compare, Mode::Summary, Mode::History}},
      {"html", Format::Html, {Mode::Summary, Mode::History}},
  };
  return formats;
}

namespace {

// A lone "-" is a file, the standard stream, and so is an empty argument, which is then refused as
// an empty file name.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

// An empty `name` would match the first named row without a short name. It cannot come from the
// parser: IsOption wants at least two characters, and Split leaves at least the "--".
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : CommandLineOptions())
    if (!row.name.empty() && (row.name == name || row.shortName == name)) return &row;
  return nullptr;
}

// The test of goesWith is needed because rows such as --json leave `mode` at its default, Window,
// and would otherwise pass for the window's row.
const OptionRow& ModeRow(Mode mode) {
  for (const OptionRow& row : CommandLineOptions())
    if (row.mode == mode && row.goesWith.empty()) return row;
  // Reached only when a mode is listed in a goesWith, or asked for, without having a row of its
  // own: a mistake in the table, not in the user's input.
  throw std::logic_error("a mode without its row");
}

bool Modifies(const OptionRow& row) { return !row.goesWith.empty(); }

// "--report", "--report or --summary", "--report, --compare and --summary".
std::string ModeList(const std::vector<Mode>& modes, std::string_view last) {
  // `last` stands before the final name only: with " or ", three modes give "--report, --compare
  // or --summary", and a single one gives its name alone. The window has no option name, so it is
  // put in words.
  std::string list;
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (i > 0) list += i + 1 == modes.size() ? last : ", ";
    const std::string_view name = ModeRow(modes[i]).name;
    list += name.empty() ? "the window" : name;
  }
  return list;
}

// The formats, or those that go with one mode.
std::string FormatNames(std::string_view between, std::optional<Mode> mode = std::nullopt) {
  // With "|" and Mode::Report this gives "text|json", as html does not go with it; without a mode
  // it gives "text|json|html".
  std::string names;
  for (const FormatRow& row : OutputFormats())
    if (!mode || std::ranges::find(row.goesWith, *mode) != row.goesWith.end())
      names += (names.empty() ? "" : std::string(between)) + std::string(row.name);
  return names;
}

// What follows an option in help, and in a mode's line of the synopsis.
std::string ValueText(const OptionRow& row, std::optional<Mode> mode = std::nullopt) {
  if (row.offer == Offer::Formats) return FormatNames("|", mode);
  return std::string(row.value);
}

// Asks ValueText and not row.value, because the --format row leaves its value empty and takes its
// choices from the format table.
bool TakesValue(const OptionRow& row) { return !ValueText(row).empty(); }

// An argument as an option: "--format=json" is "--format" with its value.
struct Given {
  // Both are views into the argument that was split, so a Given must not outlive it. hasValue
  // tells "--format=", an empty value, from "--format", whose value is the next argument.
  std::string_view name;
  std::string_view value;
  bool hasValue = false;
};

// Splits at the first "=", so later ones belong to the value. Only long options are split: "-h=x"
// stays whole and ends as an unknown option.
Given Split(std::string_view arg) {
  const std::size_t equals = arg.find('=');
  if (!arg.starts_with("--") || equals == arg.npos) return {arg, {}, false};
  return {arg.substr(0, equals), arg.substr(equals + 1), true};
}

// What the options given do not allow with the mode; the usage error.
std::optional<std::string> Conflict(const CommandLine& command,
                                    const std::vector<const OptionRow*>& given) {
  // The default format is Text, which does not go with the window. Without this flag a plain start
  // with no options would be refused for a format nobody asked for.
  bool formatGiven = false;
  for (const OptionRow* row : given) {
    if (std::ranges::find(row->goesWith, command.mode) == row->goesWith.end())
      return std::string(row->name) + " goes with " + ModeList(row->goesWith, " or ");
    formatGiven = formatGiven || row->offer == Offer::Formats || row->sameAs == "--format";
  }
  if (!formatGiven) return std::nullopt;
  // Looks for the one row that is the chosen format and does not go with the mode. "--report
  // --format html" passes the loop above, since --format goes with --report, and is caught here:
  // "--format html goes with --summary or --history".
  for (const FormatRow& format : OutputFormats()) {
    if (format.format != command.format ||
        std::ranges::find(format.goesWith, command.mode) != format.goesWith.end())
      continue;
    return "--format " + std::string(format.name) + " goes with " +
           ModeList(format.goesWith, " or ");
  }
  return std::nullopt;
}

}  // namespace

// Reads the arguments once from left to right, then settles the mode, its files and the conflicts.
// It does not throw on a usage error: the result then has Mode::Usage and the message in
// usageError, and its other fields may be half filled.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  std::optional<std::string> error;
  std::optional<Mode> standsAlone;  // --help or --version, which win wherever they stand
  const OptionRow* mode = nullptr;
  std::vector<const OptionRow*> modifiers;
  std::set<std::string_view> given;
  std::vector<std::string> files;
  bool optionsEnded = false;
  // Keeps the first error only. Reading goes on after it, because a --help or --version further on
  // still wins over the error.
  const auto fail = [&](std::string why) {
    if (!error) error = std::move(why);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "--" ends the options; a second one is taken as a file name.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !IsOption(arg)) {
      files.push_back(arg);
      continue;
    }
    const Given option = Split(arg);
    const OptionRow* row = FindOption(option.name);
    if (row == nullptr) {
      fail("unknown option: " + Quoted(arg));
      continue;
    }
    std::string_view value = option.value;
    // For "--format json" the value is taken here and `i` moves past it, so the loop does not see
    // it again. In "--section --help" the word --help is therefore the section's value and shows
    // no help.
    if (TakesValue(*row) && !option.hasValue) {
      // The value is the next argument, whatever it looks like.
      if (i + 1 >= args.size()) {
        fail(std::string(row->name) + " needs " +
             (row->offer == Offer::Formats ? FormatChoices() : ValueText(*row)));
        continue;
      }
      value = args[++i];
    } else if (!TakesValue(*row) && option.hasValue) {
      fail("unexpected value: " + Quoted(arg));
      continue;
    }
    // Of --help and --version given together, the first wins. Neither is stored in `mode`, so
    // "--report --help" is no clash of two modes.
    if (row->mode == Mode::Help || row->mode == Mode::Version) {
      if (!standsAlone) standsAlone = row->mode;
    } else if (!Modifies(*row)) {
      // Two modes, or the same one twice, are an error. The later row replaces the earlier all the
      // same, but the error is already set, so its files are never taken.
      if (mode != nullptr) fail("unexpected argument: " + Quoted(arg));
      mode = row;
    } else if (!given.insert(row->sameAs.empty() ? row->name : row->sameAs).second &&
               !row->repeatable) {
      fail("repeated option: " + Quoted(arg));
    } else {
      modifiers.push_back(row);
      // After an error the callbacks are skipped, as what they would store is not going to be
      // used.
      if (!error)
        if (std::optional<std::string> why = row->take(command, value)) fail(std::move(*why));
    }
  }
  if (standsAlone) {
    // A fresh CommandLine, so that errors and settings taken from the other arguments do not reach
    // the help or version mode.
    CommandLine alone;
    alone.mode = *standsAlone;
    return alone;
  }
  if (mode == nullptr) mode = &ModeRow(Mode::Window);
  if (!error) {
    // The order matters: the counts are checked before takeFiles indexes the files. Where
    // mostFiles is SIZE_MAX the first test cannot be true, so the index inside it stays in range.
    // Empty names are refused because an empty reportFile or openFile means that no file was
    // given, and the name would be dropped without a word.
    if (files.size() > mode->mostFiles) {
      fail("unexpected argument: " + Quoted(files[mode->mostFiles]));
    } else if (files.size() < mode->fewestFiles) {
      fail(std::string(mode->name) + " needs " + std::string(mode->needs));
    } else if (std::ranges::find(files, std::string()) != files.end()) {
      fail("empty file name: \"\"");
    } else if (std::optional<std::string> why = mode->takeFiles(command, files)) {
      fail(std::move(*why));
    }
  }
  // Must be set before Conflict, which compares the options with command.mode. If there is an
  // error, Usage replaces it below.
  command.mode = mode->mode;
  if (!error) error = Conflict(command, modifiers);
  if (error) {
    command.mode = Mode::Usage;
    command.usageError = std::move(*error);
  }
  return command;
}

// ---- what is written from the table ----

namespace {

// How the help text and the manual page set an option's words.
struct Style {
  // Plain function pointers, so a Style can be a constexpr value. The roff functions escape what
  // they are given, so their callers pass raw table text; text escaped beforehand would have its
  // backslashes escaped again.
  std::string (*option)(std::string_view);       // "--report"
  std::string (*placeholder)(std::string_view);  // "FILE"
  std::string (*literal)(std::string_view);      // "json"
  std::string (*plain)(std::string_view);        // "[", "|", "..."
  std::string_view space;                        // inside a bracketed option
};

std::string AsIs(std::string_view text) { return std::string(text); }

// roff takes a backslash as an escape and "-" as a hyphen.
std::string Roff(std::string_view text) {
  // "--report" becomes "\-\-report", which is set as true minus signs, so that an option copied
  // from the page can be typed. "\e" prints a backslash.
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
      continue;
    }
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

// "\fR" goes back to roman and not to the font before, so bold and italic cannot be nested.
std::string RoffBold(std::string_view text) { return "\\fB" + Roff(text) + "\\fR"; }
std::string RoffItalic(std::string_view text) { return "\\fI" + Roff(text) + "\\fR"; }

constexpr Style kPlain{AsIs, AsIs, AsIs, AsIs, " "};
// A line breaks between options, never inside one.
constexpr Style kRoff{RoffBold, RoffItalic, RoffBold, Roff, "\\ "};

// "NAME[,NAME...]", "[FILE]", "text|json": capitals are placeholders,
// small letters literal words, the rest as it is.
std::string Styled(std::string_view text, const Style& style) {
  // Cuts the text into runs of one kind and styles each run whole. "NAME[,NAME...]" falls into
  // NAME, "[,", NAME and "...]", which are placeholder, plain, placeholder and plain. A value in
  // the table that mixes capitals and small letters in one word would be set in two styles.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto kindOf = [](char c) {
      if (c >= 'A' && c <= 'Z') return 1;
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 2;
      return 0;
    };
    const int kind = kindOf(text[i]);
    std::size_t end = i + 1;
    while (end < text.size() && kindOf(text[end]) == kind) ++end;
    const std::string_view run = text.substr(i, end - i);
    out += kind == 1 ? style.placeholder(run) : kind == 2 ? style.literal(run) : style.plain(run);
    i = end;
  }
  return out;
}

// The words of each synopsis line: the program, its mode's option and
// files, and the options that go with it in brackets.
std::vector<std::vector<std::string>> SynopsisLines(const Style& style) {
  // Gives words, not finished lines, so that each caller can break between them. The first word is
  // the program's name in each line, which HelpText counts on when it indents, and a bracketed
  // option with its value is one word.
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> alone;  // --help | --version
  for (const OptionRow& row : CommandLineOptions()) {
    if (Modifies(row)) continue;
    if (row.mode == Mode::Help || row.mode == Mode::Version) {
      if (!alone.empty()) alone.push_back(style.plain("|"));
      alone.push_back(style.option(row.name));
      continue;
    }
    std::vector<std::string> words{style.option("veyrant")};
    if (!row.name.empty()) words.push_back(style.option(row.name));
    if (!row.files.empty()) words.push_back(Styled(row.files, style));
    for (const OptionRow& other : CommandLineOptions()) {
      // An option is shown in each mode's line that it goes with; --json is left out, as it only
      // repeats --format.
      if (!other.inSynopsis || std::ranges::find(other.goesWith, row.mode) == other.goesWith.end())
        continue;
      std::string word = style.plain("[") + style.option(other.name);
      // The mode is passed on so that the --report line shows "text|json" and the --summary line
      // "text|json|html".
      if (TakesValue(other))
        word += std::string(style.space) + Styled(ValueText(other, row.mode), style);
      words.push_back(word + style.plain("]"));
    }
    lines.push_back(std::move(words));
  }
  // --help and --version share the last line, "veyrant --help | --version", wherever their rows
  // stand in the table.
  alone.insert(alone.begin(), style.option("veyrant"));
  lines.push_back(std::move(alone));
  return lines;
}

// The option as help and the manual name it: "-h, --help", "--report [FILE]".
std::string Heading(const OptionRow& row, const Style& style) {
  // Unlike the synopsis this is not tied to one mode, so --format is shown with all its formats:
  // "--format text|json|html".
  std::string heading;
  if (!row.shortName.empty()) heading = style.option(row.shortName) + style.plain(", ");
  heading += style.option(row.name);
  if (TakesValue(row)) heading += " " + Styled(ValueText(row), style);
  if (!row.files.empty()) heading += " " + Styled(row.files, style);
  return heading;
}

// The last column that text may reach, in the usage lines and in the options' descriptions. A word
// is never cut, so one too long for a line would stand out past it.
constexpr std::size_t kWidth = 79;

// Words filled into lines of kWidth, each after `indent`; the first line
// starts `used` columns in.
std::string Filled(std::string_view text, std::size_t indent, std::size_t used) {
  std::string out;
  std::size_t column = used;
  bool first = true;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    const std::string_view word = text.substr(i, end - i);
    // The 1 is the blank before the word: at column 70 a word of 8 still fits (79), one of 9 goes
    // to the next line. The first word is never moved, as its place is already set by the caller.
    if (!first && column + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
    i = end + 1;
  }
  return out;
}

// Broken into lines by hand and not made from the table, so a change to the modes, the standard
// streams or the exit codes has to be made here as well.
constexpr std::string_view kHelpEnd =
    "Options may stand in any order, and \"--\" ends them. A FILE of \"-\" is standard\n"
    "output for --report and standard input for --compare and --summary, which\n"
    "read pipes too.\n"
    "\n"
    "Exit status: 0 success, or no difference; 1 the report or this text could not be\n"
    "written (or made, for want of memory), or the reports differ; 2 usage error, a report\n"
    "that cannot be read (not a file or a pipe, larger than 128 MiB, or not enough memory)\n"
    "or is not a report, or a list of differences that could not be written.\n";

}  // namespace

std::string HelpText() {
  std::string out;
  bool first = true;
  for (const std::vector<std::string>& words : SynopsisLines(kPlain)) {
    // "Usage: veyrant --report", the rest after it or under it.
    std::string line = first ? "Usage:" : "      ";
    first = false;
    // "Usage:" and the blanks that replace it on later lines are both 6 wide, so continuation
    // lines start at column 6 + 1 + 7 + 1 = 15, under the word after "veyrant".
    const std::size_t under = line.size() + 1 + words[0].size() + 1;
    std::size_t column = line.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
      // The word after the program's name always stays on its line; breaking starts with the
      // third.
      if (i > 1 && column + 1 + words[i].size() > kWidth) {
        line += "\n" + std::string(under, ' ');
        column = under;
      } else {
        line += ' ';
        ++column;
      }
      line += words[i];
      column += words[i].size();
    }
    out += line + "\n";
  }
  out += "Gathers facts about this machine into one plain-text report.\n\n";
  // Where the descriptions start. A heading has 2 blanks before it and at least 2 after it, so one
  // of up to 18 characters shares the line: "--report [FILE]" has 15 and is padded with 5.
  // "--format text|json|html" has 23, and its text starts on the next line. The same test keeps
  // the padding's subtraction from going below zero.
  constexpr std::size_t kColumn = 22;
  for (const OptionRow& row : CommandLineOptions()) {
    // The window's row names no option: it shows its files, if it takes any.
    const std::string heading = !row.name.empty()   ? Heading(row, kPlain)
                                : row.files.empty() ? std::string("(no option)")
                                                    : Styled(row.files, kPlain);
    std::string text;
    // An option that stands for another does without the modes: its help names the option it
    // equals, whose own line lists them.
    if (Modifies(row) && row.sameAs.empty())
      text.append("with ").append(ModeList(row.goesWith, " and ")).append(": ");
    text += row.help;
    out += "  " + heading;
    if (2 + heading.size() + 2 > kColumn) {
      out += "\n" + std::string(kColumn, ' ');
    } else {
      out += std::string(kColumn - 2 - heading.size(), ' ');
    }
    out += Filled(text, kColumn, kColumn) + "\n";
  }
  return out + "\n" + std::string(kHelpEnd);
}

namespace {

// The manual's markup: *bold* and _italic_.
std::string ManualParagraph(std::string_view text) {
  // The text between two marks goes to the font function whole, so the other mark is an ordinary
  // character in there. Outside such a pair a literal "*" or "_" cannot be written, as it would
  // open a new one.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '*' || c == '_') {
      const std::size_t close = text.find(c, i + 1);
      // An unpaired mark is a mistake in the table; throwing stops the manual from being written
      // with the rest of a paragraph in the wrong font.
      if (close == text.npos) throw std::logic_error("an unclosed " + std::string(1, c));
      out += (c == '*' ? RoffBold : RoffItalic)(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    out += Roff(text.substr(i, 1));
    ++i;
  }
  // A line that begins with a dot would be a request.
  if (out.starts_with('.') || out.starts_with('\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

std::string ManualSynopsis() {
  // Each form on a line of its own, what does not fit indented under it.
  std::string out = ".nh\n.ad l\n.in +8n\n";
  // The indent of 8 set above holds for the whole synopsis, and ".ti -8n" takes it back for the
  // first line of each form, so only what wraps is indented. The closing requests undo the indent,
  // the left adjustment and the ban on hyphens, which would otherwise carry on into the rest of
  // the page.
  for (const std::vector<std::string>& words : SynopsisLines(kRoff)) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    out += ".ti -8n\n" + line + "\n.br\n";
  }
  return out + ".in\n.ad\n.hy\n";
}

std::string ManualOptions() {
  std::string out;
  for (const OptionRow& row : CommandLineOptions()) {
    if (row.name.empty()) continue;  // the window: the description's
    // ".TP" takes the next line as the tag and what follows as its indented text, so the heading
    // must stay on a single line.
    out += ".TP\n" + Heading(row, kRoff) + "\n" + ManualParagraph(row.manual) + "\n";
  }
  return out;
}

namespace {

// A word in single quotes for the shell.
std::string ShellWord(std::string_view word) {
  // Within single quotes the shell takes each character as it is, but there is no way to write a
  // single quote itself, so such a name is refused here instead of breaking the script.
  if (word.find('\'') != word.npos) throw std::logic_error("a quote in a completion word");
  return "'" + std::string(word) + "'";
}

}  // namespace

// Builds the script from three lists: the options' names, a case arm for each option whose value
// can be completed, and the section names. Options and modes that take files get no arm, since the
// script falls back to bash's own file completion. --json is offered here although the synopsis
// leaves it out.
std::string BashCompletion() {
  std::string options;
  std::string values;
  for (const OptionRow& row : CommandLineOptions()) {
    if (row.name.empty()) continue;
    for (const std::string_view name : {row.shortName, row.name})
      if (!name.empty()) options += (options.empty() ? "" : " ") + std::string(name);
    // The formats are single words, so compgen can split them at blanks. It offers them all,
    // whatever the mode on the line.
    if (row.offer == Offer::Formats)
      values += "    " + std::string(row.name) + ") COMPREPLY=($(compgen -W '" + FormatNames(" ") +
                "' -- \"$cur\")); return ;;\n";
    // Section names may hold blanks, which compgen -W would split, so they go through a function
    // that loops over quoted words.
    if (row.offer == Offer::Sections)
      values += "    " + std::string(row.name) + ") _veyrant_sections \"$cur\"; return ;;\n";
  }
  std::string sections;
  for (const Section& section : ReportSections())
    sections += (sections.empty() ? "" : " ") + ShellWord(section.name);
  // In _veyrant_sections "cpu,me" is cut into the head "cpu," and the part "me", and each match is
  // put back behind the head, since bash replaces the whole word. The four backslashes are two in
  // the script and one in the completion, before each blank. For "--format=js" bash gives the
  // words "--format", "=" and "js": the previous word is then "=", and the option is the one
  // before it.
  return "# bash completion for veyrant, written from its option table\n"
         "\n"
         "# The last of NAME,NAME,... in any letter case, blanks quoted.\n"
         "_veyrant_sections() {\n"
         "  local head= part=${1##*,} name\n"
         "  [[ $1 == *,* ]] && head=${1%,*},\n"
         "  COMPREPLY=()\n"
         "  for name in " +
         sections +
         "; do\n"
         "    if [[ ${name,,} == \"${part,,}\"* ]]; then\n"
         "      COMPREPLY+=(\"$head${name// /\\\\ }\")\n"
         "    fi\n"
         "  done\n"
         "}\n"
         "\n"
         "_veyrant() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i\n"
         "  # After \"--\" every word is a file.\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
         "      compopt -o default 2>/dev/null\n"
         "      COMPREPLY=()\n"
         "      return\n"
         "    fi\n"
         "  done\n"
         "  # Bash splits \"--format=json\" at its \"=\".\n"
         "  if [[ $cur == = ]]; then\n"
         "    cur=\n"
         "  elif [[ $prev == = && COMP_CWORD -gt 1 ]]; then\n"
         "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
         "  fi\n"
         "  case $prev in\n" +
         values +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W '" +
         options +
         "' -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  compopt -o default 2>/dev/null\n"
         "  COMPREPLY=()\n"
         "}\n"
         "complete -F _veyrant veyrant\n";
}

}  // namespace veyrant
