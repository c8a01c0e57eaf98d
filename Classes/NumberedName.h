// A file name with a number in it ("drum%d.png", 3 -> "drum3.png"). Plain
// standard C++: the asset generator shares it with the game and the tests.
#pragma once

#include <cstdio>
#include <string>

inline std::string numberedName(const char* pattern, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}
