// The command line's one table: every option, what it takes, what it goes
// with, its line in --help and its paragraph in the manual page. The parser,
// --help, the manual page's synopsis and options (written at build time) and
// the bash completion are all made from it, so they cannot disagree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless.h"

namespace veyrant {

using Mode = CommandLine::Mode;
using Format = CommandLine::Format;

// What the shell's completion offers after an option, or for a mode's files.
enum class Offer { Nothing, Files, Formats, Sections };

struct OptionRow {
  // "--report"; empty for the window, which no option names.
  std::string_view name{};
  std::string_view shortName{};  // "-h"
  // The mode it chooses; Window for an option that goes with other modes.
  Mode mode = Mode::Window;
  // A mode's files as the synopsis shows them ("[FILE]", "OLD NEW"), the
  // fewest and most it takes, and what the error says it needs with fewer.
  std::string_view files{};
  std::size_t fewestFiles = 0;
  std::size_t mostFiles = 0;
  std::string_view needs{};
  // Takes the mode's files, or gives the usage error.
  std::optional<std::string> (*takeFiles)(CommandLine& command,
                                          std::vector<std::string>& files) = nullptr;
  // The modes an option goes with.
  std::vector<Mode> goesWith{};
  // Its value as help shows it ("NAME[,NAME...]"); empty: it takes none.
  // --format's comes from the format table.
  std::string_view value{};
  Offer offer = Offer::Nothing;
  // Takes the option and its value, or gives the usage error.
  std::optional<std::string> (*take)(CommandLine& command, std::string_view value) = nullptr;
  // Another option that sets the same thing (--json is --format json): the
  // two count as one, given once.
  std::string_view sameAs{};
  // Given again, adds to what it took (--section); else a usage error.
  bool repeatable = false;
  bool inSynopsis = true;
  // The line of --help, after "with MODES: " for an option that goes with
  // modes.
  std::string_view help{};
  // The manual page's paragraph: *bold*, _italic_, and "-" stays a minus.
  std::string_view manual{};
};

// In the order --help and the manual list them.
const std::vector<OptionRow>& CommandLineOptions();

// The values of --format, and the modes each goes with.
struct FormatRow {
  std::string_view name{};
  Format format = Format::Text;
  std::vector<Mode> goesWith;
};
const std::vector<FormatRow>& OutputFormats();

// The text of --help.
std::string HelpText();

// The manual page's synopsis and its list of options, in roff.
std::string ManualSynopsis();
std::string ManualOptions();

// A bash completion script for the program.
std::string BashCompletion();

}  // namespace veyrant
