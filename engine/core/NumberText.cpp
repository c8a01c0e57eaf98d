#include "engine/core/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

template <typename T>
T readBack(const char* s) {
    if constexpr (sizeof(T) == sizeof(float)) {
        return std::strtof(s, nullptr);
    } else {
        return std::strtod(s, nullptr);
    }
}

// Decimal digits (no dot, no sign) and the exponent of the first digit.
struct Digits {
    std::string d;
    int exp = 0;
};

// Splits printf's "%.Ne" of a positive value.
Digits split(const char* text) {
    Digits out;
    const char* e = std::strchr(text, 'e');
    for (const char* p = text; p < e; ++p)
        if (*p != '.') out.d += *p;
    out.exp = std::atoi(e + 1);
    return out;
}

std::string scientific(const Digits& g) {
    std::string s(1, g.d[0]);
    if (g.d.size() > 1) s += "." + g.d.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", g.exp < 0 ? '-' : '+', std::abs(g.exp));
    return s + e;
}

// A whole number is written with its exact digits, as to_chars does (same
// length as the shortest digits padded with zeros).
std::string fixed(const Digits& g, double exact) {
    const int n = int(g.d.size());
    if (g.exp >= n - 1) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", exact);
        return buf;
    }
    if (g.exp >= 0) return g.d.substr(0, size_t(g.exp) + 1) + "." + g.d.substr(size_t(g.exp) + 1);
    return "0." + std::string(size_t(-g.exp - 1), '0') + g.d;
}

// The digits with the last one moved by `step` (+1 or -1), carrying.
bool nudge(Digits& g, int step) {
    int i = int(g.d.size()) - 1;
    for (; i >= 0; --i) {
        int c = g.d[size_t(i)] - '0' + step;
        if (c >= 0 && c <= 9) {
            g.d[size_t(i)] = char('0' + c);
            break;
        }
        g.d[size_t(i)] = step > 0 ? '0' : '9';
    }
    if (i < 0) return false;  // 9..9 + 1 or 0..0 - 1: another length, not a neighbour
    return g.d[0] != '0';
}

template <typename T>
std::string shortest(T v) {
    if (std::isnan(v)) return "nan";
    std::string sign = std::signbit(v) ? "-" : "";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";
    const T a = std::fabs(v);
    constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    char buf[64];
    Digits best;
    for (int p = 1; p <= kMaxDigits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, double(a));
        Digits g = split(buf);
        if (readBack<T>(buf) == a) {
            best = g;
            break;
        }
        // Where the gap to the next value is lopsided (powers of two), a
        // neighbour of the rounded digits can read back when they do not.
        bool found = false;
        for (int step : {-1, 1}) {
            Digits n = g;
            if (!nudge(n, step)) continue;
            const std::string text = scientific(n);
            if (readBack<T>(text.c_str()) == a) {
                best = n;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    while (best.d.size() > 1 && best.d.back() == '0') best.d.pop_back();
    const std::string f = fixed(best, double(a)), s = scientific(best);
    return sign + (f.size() <= s.size() ? f : s);
}

}  // namespace

std::string shortestText(double v) { return shortest(v); }
std::string shortestText(float v) { return shortest(v); }

bool parseFloatText(const char* begin, const char* end, float& out) {
    if (begin == end) return false;
    if (*begin == '+' || std::isspace(static_cast<unsigned char>(*begin))) return false;
    std::string text(begin, end);
    if (text.find_first_of("xX") != std::string::npos) return false;
    errno = 0;
    char* stop = nullptr;
    const float v = std::strtof(text.c_str(), &stop);
    if (stop != text.c_str() + text.size() || stop == text.c_str()) return false;
    if (errno == ERANGE && std::isinf(v)) return false;
    out = v;
    return true;
}

}  // namespace engine
