// Text conversion: the ANSI code page of files and standard output to and
// from the program's UTF-8; the calls' buffers hold UTF-8 already.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation byte
  }));
}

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
  std::size_t BufferBytesPerCharacter() override { return win32::kBytesPerCharacter; }
};

}  // namespace

bool win32::PutText(std::span<char> buffer, std::string_view utf8) {
  if (Characters(utf8) + 1 > buffer.size() / kBytesPerCharacter) return false;
  std::memcpy(buffer.data(), utf8.data(), utf8.size());  // at most 4 bytes a character
  buffer[utf8.size()] = '\0';
  return true;
}

uint32_t win32::BytesFor(std::string_view utf8) {
  return static_cast<uint32_t>((Characters(utf8) + 1) * kBytesPerCharacter);
}

std::unique_ptr<TextTopic> win32::MakeText(Win32Platform& /*os*/) {
  return std::make_unique<Win32Text>();
}

}  // namespace veyrant
