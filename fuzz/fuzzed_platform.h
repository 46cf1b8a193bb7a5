// A backend whose every answer comes from the fuzzer's input: any bytes in
// any buffer, with or without a NUL, huge and empty texts, any result,
// count and length, a raised error at any call, lists of any length. Every
// call of platform/operations.inc answers so by the types of its result and
// parameters; the calls whose answers are records, lists or a protocol
// answer on their own, and the conventions keep their defaults but for the
// code page.
//
// Where our code relies on the Win32 contract, an answer stays one that a
// real system can give:
// - a call writes only inside the buffer it was given;
// - EnumPortsA succeeds only when its records and their NUL-terminated
//   strings fit the buffer, and every string pointer points inside it; a
//   failing call may leave any cbNeeded and cReturned, and the port list
//   may change between the two calls;
// - a HOSTENT's first address is a whole IPv4 address (four bytes); its
//   h_length may claim anything;
// - an environment string is NAME=VALUE with a name of one character or
//   more, as every way of setting a variable makes it (the name may start
//   with "=", as Windows' "=C:" does);
// - no text spells "Get_": the report could not tell such a value from a
//   collector's error line;
// - releasing (HeapFree, the item list's deleter) never raises.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scripted_platform.h"

namespace veyrant::fuzzing {

class FuzzedPlatform : public testing::ScriptedPlatform {
public:
  explicit FuzzedPlatform(FuzzedDataProvider& in);
  FuzzedPlatform(const FuzzedPlatform&) = delete;
  FuzzedPlatform& operator=(const FuzzedPlatform&) = delete;
  ~FuzzedPlatform() override;

  // What a finished run has not given back or has misused; empty if none.
  std::string Leftovers() const;

  // The pieces every answer is made of, also for drives and printers.
  void MaybeRaise();
  std::string Text();
  double AnyDouble();
  FuzzedDataProvider& In() { return in_; }

private:
  enum class CodePage { Utf8, Latin1, Ascii, DoubleByte };

  // Every call answers by its types where it can (ByTypes), then the calls
  // below answer on their own; the run stops at a call left unanswered.
  void AnswerByTypes();
  // The details' records, field by field from the input.
  void AnswerDetails();
  template <typename T>
  std::optional<T> Maybe();
  template <typename Enum>
  Enum AnyOf();
  void CheckEveryCallAnswered() const;
  // An answer from the types of a call alone; none for a call whose result
  // or parameters are of other types. It takes each parameter in turn, then
  // gives any result.
  template <typename Signature>
  std::function<Signature> ByTypes();
  template <typename Parameter, typename Argument>
  void Take(Argument& argument, std::size_t& bufferSize);
  template <typename R>
  R AnyResult(std::size_t bufferSize);
  // Writes a Text() at the start of the buffer, then a NUL or not.
  void Fill(std::span<char> buffer);
  // A result or count: the usual ones, the buffer's size and its
  // neighbours, the extremes, anything.
  int32_t Result(std::size_t bufferSize);
  std::size_t ListLength();

  std::string DecodedFromCodePage(std::string_view bytes);
  std::string ToCodePage(std::string_view text);

  struct Port {
    std::optional<std::string> name, monitor, description;  // none: a null pointer
    uint32_t type = 0;
  };

  FuzzedDataProvider& in_;
  CodePage codePage_;
  std::size_t hugeBudget_;  // bytes of huge texts left for this run
  std::set<std::byte*> heapBlocks_;
  int32_t itemListsLive_ = 0;
  int32_t wsaStarted_ = 0;
  std::string misuse_;
  std::vector<Port> ports_;  // the spooler's list as its last call saw it
  // What gethostbyname hands out stays here until the next call.
  HostEnt host_;
  std::string hostName_;
  std::array<char, 4> address_{};
  std::array<char*, 2> addressList_{};
  std::array<char*, 1> aliases_{};
};

}  // namespace veyrant::fuzzing
