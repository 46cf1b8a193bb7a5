// What the tools that read finished reports keep, whatever the text.
#pragma once

#include <string>
#include <string_view>

namespace veyrant::fuzzing {

// The first rule broken for any text, empty when it keeps them all: the
// parser gives the text back; compare finds no difference between a
// document and itself and prints no control character; the JSON form reads
// back; redaction keeps every line and its line end; reading a file never
// fails on what it holds.
std::string CheckReading(std::string_view text);

// The rules for a text the report run wrote: it is a report, its JSON form
// reads back as the same report, and the redacted report keeps every line's
// shape, section and label.
std::string CheckReadingOfReport(std::string_view report);

}  // namespace veyrant::fuzzing
