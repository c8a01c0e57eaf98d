// Numbers as text in the shortest form that reads back to the same value,
// written the way std::to_chars writes them (fixed or scientific, whichever
// is shorter). Built on printf and strtod, so that toolchains whose C++
// library has no floating-point to_chars (the browser build's) write the
// same journals and settings files as the desktop.
#pragma once

#include <string>

namespace engine {

// "0.1", "1e-04", "123456", "-0"; "inf", "-inf", "nan" for the rest.
std::string shortestText(double v);
std::string shortestText(float v);

// Reads all of [begin, end) as a float the way std::from_chars does: no
// leading blanks or '+', no hex. Returns false (out untouched) for anything
// else, and for values out of a float's range.
bool parseFloatText(const char* begin, const char* end, float& out);

}  // namespace engine
