// A platform whose every operation answers through a std::function, one per
// operation of platform/operations.inc and named after it: the tests' fake
// and the fuzzer's platform set them. An empty one answers as the seam does
// without a backend: a call raises "not offered", a convention gives its
// default.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace veyrant::testing {

class ScriptedPlatform : public Platform {
public:
  struct Answers {
#define VEYRANT_CALL(Result, Name, Parameters, Arguments) std::function<Result Parameters> Name;
#define VEYRANT_CONVENTION(Result, Name, Parameters, Arguments, Default) \
  std::function<Result Parameters> Name;
#include "platform/operations.inc"
  };
  Answers answer;

#define VEYRANT_CALL(Result, Name, Parameters, Arguments) \
  Result Name Parameters override {                       \
    Called(#Name);                                        \
    if (answer.Name) return answer.Name Arguments;        \
    return Platform::Name Arguments;                      \
  }
#define VEYRANT_CONVENTION(Result, Name, Parameters, Arguments, Default) \
  Result Name Parameters override {                                      \
    if (answer.Name) return answer.Name Arguments;                       \
    return Platform::Name Arguments;                                     \
  }
#include "platform/operations.inc"

protected:
  // Each call as it is made, before it is answered; the conventions, asked
  // at every boundary, are not calls.
  virtual void Called(const char* /*name*/) {}
};

}  // namespace veyrant::testing
