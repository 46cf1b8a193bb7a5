// Text conversion: the ANSI code page of files and standard output to and
// from the program's UTF-8; the calls' buffers hold UTF-8 already.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

class Win32Text final : public TextTopic {
public:
  std::string FromAnsi(std::string_view bytes) override { return win32::AnsiToUtf8(bytes); }
  std::string ToAnsi(std::string_view text) override { return win32::Utf8ToAnsi(text); }
  std::string FromBufferText(std::string_view bytes) override { return std::string(bytes); }
  std::string ToBufferText(std::string_view text) override { return std::string(text); }
  bool SavesUnicodeBeyondTheCodePage() override { return true; }
  std::optional<std::string> FromCodePage(uint32_t codePage, std::string_view bytes) override {
    return win32::CodePageToUtf8(codePage, bytes);
  }
};

}  // namespace

std::unique_ptr<TextTopic> win32::MakeText(Win32Platform& /*os*/) {
  return std::make_unique<Win32Text>();
}

}  // namespace veyrant
