// Writes the option table into the documents that list the options, at
// build time:
//   option_docs TEMPLATE OUTPUT   the manual page, with @OPTION_SYNOPSIS@ and
//                                 @OPTIONS@ replaced
//   option_docs --bash OUTPUT     the bash completion
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "app/options.h"

namespace {

bool Write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (out) return true;
  std::cerr << "option_docs: cannot write " << path << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: option_docs TEMPLATE|--bash OUTPUT\n";
    return 2;
  }
  if (std::string_view(argv[1]) == "--bash")
    return Write(argv[2], veyrant::BashCompletion()) ? 0 : 1;
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    std::cerr << "option_docs: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string text = read.str();
  const std::pair<std::string_view, std::string> fields[] = {
      {"@OPTION_SYNOPSIS@\n", veyrant::ManualSynopsis()},
      {"@OPTIONS@\n", veyrant::ManualOptions()},
  };
  for (const auto& [field, value] : fields) {
    const std::size_t at = text.find(field);
    // A template without them is the wrong file.
    if (at == std::string::npos) {
      std::cerr << "option_docs: no " << field.substr(0, field.size() - 1) << " in " << argv[1]
                << "\n";
      return 1;
    }
    text.replace(at, field.size(), value);
  }
  return Write(argv[2], text) ? 0 : 1;
}
