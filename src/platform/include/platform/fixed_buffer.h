// How a backend writes an answer by the fixed-buffer convention of
// platform.h, for every backend that gives one.
#pragma once

#include <span>
#include <string_view>

namespace veyrant {

// A text and its NUL at the start of a caller's buffer, as an "A" call
// leaves its answer, when both fit (true); nothing is written when they do
// not.
bool CopyToBuffer(std::string_view text, std::span<char> buffer);

// A record's fixed text field: the text cut before a character that would
// not fit with the NUL, then the NUL.
void CopyToField(std::string_view text, std::span<char> field);

}  // namespace veyrant
