// The About box's pointing hand, drawn once for every front end: the Qt
// window builds its cursor from it, scripts/make_hand_cursor.py the Windows
// .cur file.
#pragma once

#include <array>
#include <string_view>

namespace veyrant::hand_cursor {

// The hand, one row a line: X black, . white, blank transparent. The
// fingertip is the hot spot, column 12 of row 6.
inline constexpr int kHandSize = 32;
inline constexpr int kHandFirstRow = 6;
// clang-format off
inline constexpr std::array<std::string_view, 20> kHand = {
    "            XX                  ",  //  6
    "           X..X                 ",
    "           X..X                 ",
    "           X..X                 ",
    "           X..X                 ",  // 10
    "           X..XXX               ",
    "           X..X..XXX            ",
    "           X..X..X..XXX         ",
    "           X..X..X..X..X        ",
    "        XX X..X..X..X..X        ",  // 15
    "        X..X...........X        ",
    "         X.X...........X        ",
    "          XX...........X        ",
    "           X...........X        ",
    "           X..........X         ",  // 20
    "            X.........X         ",
    "            X.........X         ",
    "             X.......X          ",
    "             X.......X          ",
    "             XXXXXXXXX          ",  // 25
};
// clang-format on

}  // namespace veyrant::hand_cursor
