// Where the play-along scene puts its eight keys (layer units, origin bottom
// left): the scene's tests, its pictures' and its birds' check against this
// one table.
#pragma once

namespace testsupport {

inline constexpr double kPlayAlongKeyX[8] = {108.692, 221.58,  336.093, 450.0,
                                             564.075, 678.751, 792.632, 906.045};
inline constexpr double kPlayAlongKeyY = 163.757;

}  // namespace testsupport
