// The Linux backend: answers the seam from the running machine.
#pragma once

#include <string>

#include "platform/platform.h"

namespace veyrant {

class LinuxPlatform : public UnofferedPlatform {
public:
  LinuxPlatform();

  std::string FromAnsi(std::string_view bytes) override;
  std::string ToAnsi(std::string_view text) override;

  int32_t GetComputerNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetUserNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetDateFormatA(std::span<char> buffer) override;
  int32_t GetTimeFormatA(std::span<char> buffer) override;

  std::string GetEnvironmentString(int32_t index) override;
  std::string GetEnvironmentValue(std::string_view name) override;

  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;

private:
  std::string codeset_;  // the locale's character set, our "ANSI code page"
};

// Copies text and its NUL into a caller's buffer as a Win32 call would;
// false, with the buffer untouched, when it does not fit.
bool CopyToBuffer(std::string_view text, std::span<char> buffer);

}  // namespace veyrant
