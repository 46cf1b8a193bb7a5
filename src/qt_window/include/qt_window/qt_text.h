// The program holds UTF-8 text; Qt holds QString.
#pragma once

#include <QString>
#include <string_view>

namespace veyrant::qt {

inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace veyrant::qt
