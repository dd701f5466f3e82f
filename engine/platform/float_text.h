#pragma once

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

// Floating-point numbers to and from text, as std::to_chars and std::from_chars do it, for a C++
// library that lacks them (the browser build's; see web_include/charconv). Tested against the
// desktop library's own.

namespace engine::platform {

/// Where the text ended, and what went wrong (a value-initialised errc when nothing did).
template <class Ptr>
struct TextResult {
    Ptr ptr;
    std::errc ec;
};

/// The shortest text that reads back as `value`, fixed or scientific (whichever is shorter, fixed
/// on a tie), as the plain std::to_chars overloads give.
template <class F>
inline TextResult<char*> ShortestToChars(char* first, char* last, F value) {
    char text[64];
    int n = 0;
    if (value != value) {
        n = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (value == std::numeric_limits<F>::infinity() || value == -std::numeric_limits<F>::infinity()) {
        n = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        n = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-0" : "0");
    } else {
        // Fewest significant digits that read back exactly.
        char sci[64];
        for (int digits = 1; digits <= std::numeric_limits<F>::max_digits10; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            F back = sizeof(F) == sizeof(float) ? static_cast<F>(std::strtof(sci, nullptr))
                                                : static_cast<F>(std::strtod(sci, nullptr));
            if (back == value) break;
        }
        // sci is "-d.ddde+XX": split it into sign, digits and exponent.
        const char* p = sci;
        bool negative = *p == '-';
        if (negative) ++p;
        char digits[32];
        int count = 0;
        for (; *p && *p != 'e'; ++p)
            if (*p != '.') digits[count++] = *p;
        while (count > 1 && digits[count - 1] == '0') --count;
        int exponent = std::atoi(p + 1);
        // Scientific: d[.ddd]e+XX, at least two exponent digits.
        char s[64];
        int sn = 0;
        if (negative) s[sn++] = '-';
        s[sn++] = digits[0];
        if (count > 1) {
            s[sn++] = '.';
            for (int i = 1; i < count; ++i) s[sn++] = digits[i];
        }
        sn += std::snprintf(s + sn, sizeof s - static_cast<std::size_t>(sn), "e%c%02d",
                            exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        // Fixed: the same digits with the point moved, zeros filled in.
        char f[400];
        int fn = 0;
        if (negative) f[fn++] = '-';
        if (exponent < 0) {
            f[fn++] = '0';
            f[fn++] = '.';
            for (int i = 0; i < -exponent - 1; ++i) f[fn++] = '0';
            for (int i = 0; i < count; ++i) f[fn++] = digits[i];
        } else if (exponent >= count - 1) {
            // A whole number: its exact digits (same length as the shortest ones padded with zeros).
            fn = std::snprintf(f, sizeof f, "%.0f", static_cast<double>(value));
        } else {
            for (int i = 0; i <= exponent || i < count; ++i) {
                if (i == exponent + 1) f[fn++] = '.';
                f[fn++] = i < count ? digits[i] : '0';
            }
        }
        const char* chosen = fn <= sn ? f : s;
        n = fn <= sn ? fn : sn;
        if (n > last - first) return {last, std::errc::value_too_large};
        std::memcpy(first, chosen, static_cast<std::size_t>(n));
        return {first + n, std::errc()};
    }
    if (n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(n));
    return {first + n, std::errc()};
}

/// Reads the general format ([-]digits[.digits][e[+|-]digits], inf, infinity, nan) in the "C"
/// locale, without leading spaces or '+', as std::from_chars does.
template <class F>
inline TextResult<const char*> GeneralFromChars(const char* first, const char* last, F& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto word = [&](const char* at, const char* w) {
        std::size_t n = std::strlen(w);
        if (static_cast<std::size_t>(last - at) < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (lower(at[i]) != w[i]) return false;
        return true;
    };
    const char* end = p;
    if (word(p, "infinity")) {
        end = p + 8;
    } else if (word(p, "inf")) {
        end = p + 3;
    } else if (word(p, "nan")) {
        end = p + 3;
        if (end != last && *end == '(') {
            const char* q = end + 1;
            while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') end = q + 1;
        }
    } else {
        const char* q = p;
        int digits = 0;
        while (q != last && *q >= '0' && *q <= '9') ++q, ++digits;
        if (q != last && *q == '.') {
            ++q;
            while (q != last && *q >= '0' && *q <= '9') ++q, ++digits;
        }
        if (digits == 0) return {first, std::errc::invalid_argument};
        end = q;
        if (q != last && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e != last && (*e == '+' || *e == '-')) ++e;
            const char* d = e;
            while (e != last && *e >= '0' && *e <= '9') ++e;
            if (e != d) end = e;
        }
    }
    if (end == p) return {first, std::errc::invalid_argument};
    char text[512];
    std::size_t n = static_cast<std::size_t>(end - first);
    if (n >= sizeof text) return {first, std::errc::invalid_argument};
    std::memcpy(text, first, n);
    text[n] = 0;
    errno = 0;
    F parsed = sizeof(F) == sizeof(float) ? static_cast<F>(std::strtof(text, nullptr))
                                          : static_cast<F>(std::strtod(text, nullptr));
    // Too large, or too small to be told from zero; a subnormal number is fine.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

}  // namespace engine::platform
