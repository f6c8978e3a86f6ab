#include "platform/core/CharConv.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace cl {
namespace {

template <class T>
T ReadBack(const char* text) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (last - first < std::ptrdiff_t(text.size())) {
        return {last, std::errc::value_too_large};
    }
    return {std::copy(text.begin(), text.end(), first), std::errc()};
}

// d.ddde±XX, as printf's %e writes digits whose first one stands for 10^exponent.
std::string Scientific(const std::string& digits, int exponent) {
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + power;
}

// The digits one unit away in the last place, up or down, with the exponent they then take.
void Step(std::string& digits, int& exponent, int by) {
    const size_t n = digits.size();
    int i = int(n) - 1;
    if (by > 0) {
        for (; i >= 0 && digits[size_t(i)] == '9'; --i) {
            digits[size_t(i)] = '0';
        }
        if (i < 0) {  // 99..9 + 1 = 100..0: one more power of ten
            digits = "1" + std::string(n - 1, '0');
            ++exponent;
            return;
        }
        ++digits[size_t(i)];
    } else {
        for (; i >= 0 && digits[size_t(i)] == '0'; --i) {
            digits[size_t(i)] = '9';
        }
        --digits[size_t(i)];     // the first digit is never 0
        if (digits[0] == '0') {  // 10..0 - 1 = 9..9: one power of ten less
            digits = std::string(n, '9');
            --exponent;
        }
    }
}

// The shortest digits that read back as v (> 0, finite), and the power of ten of the first one.
// printf rounds the exact value to the digit count asked for; where the nearest text of a length
// does not read back, the text one unit above or below it may (just past a power of two the gap
// below a value is half the gap above it), so those are tried before a longer text.
template <class T>
void ShortestDigits(T v, std::string& digits, int& exponent) {
    for (int precision = 0;; ++precision) {
        char sci[48];
        std::snprintf(sci, sizeof sci, "%.*e", precision, double(v));
        const char* e = std::strchr(sci, 'e');
        digits.assign(1, sci[0]);
        if (precision > 0) {
            digits.append(sci + 2, size_t(e - (sci + 2)));
        }
        exponent = std::atoi(e + 1);
        if (ReadBack<T>(sci) == v || precision == std::numeric_limits<T>::max_digits10 - 1) {
            break;
        }
        bool found = false;
        for (int by : {1, -1}) {
            std::string d = digits;
            int x = exponent;
            Step(d, x, by);
            if (ReadBack<T>(Scientific(d, x).c_str()) == v) {
                digits = d;
                exponent = x;
                found = true;
                break;
            }
        }
        if (found) {
            break;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
}

template <class T>
std::to_chars_result Shortest(char* first, char* last, T v) {
    if (std::isnan(v)) {
        return Put(first, last, std::signbit(v) ? "-nan" : "nan");
    }
    if (std::isinf(v)) {
        return Put(first, last, v < 0 ? "-inf" : "inf");
    }
    if (v == 0) {
        return Put(first, last, std::signbit(v) ? "-0" : "0");
    }
    const T magnitude = std::fabs(v);
    std::string digits;
    int exponent = 0;
    ShortestDigits(magnitude, digits, exponent);
    const int n = int(digits.size());

    const std::string sign = std::signbit(v) ? "-" : "";
    const std::string scientific = sign + Scientific(digits, exponent);
    std::string fixed = sign;
    if (exponent >= n - 1) {
        // An integer: printf writes its exact digits, as std::to_chars does past the shortest ones.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", double(magnitude));
        fixed += whole;
    } else if (exponent >= 0) {
        fixed += digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
    } else {
        fixed += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    return Put(first, last, fixed.size() <= scientific.size() ? fixed : scientific);
}

// The longest text std::from_chars takes from [first, last) in chars_format::general, or 0.
size_t MatchNumber(const char* first, const char* last) {
    const char* at = first;
    if (at < last && *at == '-') {
        ++at;
    }
    auto lower = [&](const char* p) { return char(std::tolower(static_cast<unsigned char>(*p))); };
    auto word = [&](const char* w) {
        const size_t len = std::strlen(w);
        if (size_t(last - at) < len) {
            return false;
        }
        for (size_t i = 0; i < len; ++i) {
            if (lower(at + i) != w[i]) {
                return false;
            }
        }
        return true;
    };
    if (word("infinity")) {
        return size_t(at + 8 - first);
    }
    if (word("inf")) {
        return size_t(at + 3 - first);
    }
    if (word("nan")) {
        at += 3;
        // nan(n-char-sequence) is taken whole, or only "nan" when the parenthesis is not closed.
        if (at < last && *at == '(') {
            const char* p = at + 1;
            while (p < last && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) {
                ++p;
            }
            if (p < last && *p == ')') {
                at = p + 1;
            }
        }
        return size_t(at - first);
    }
    auto digit = [&](const char* p) { return p < last && *p >= '0' && *p <= '9'; };
    const char* mantissa = at;
    while (digit(at)) {
        ++at;
    }
    bool any = at > mantissa;
    if (at < last && *at == '.') {
        const char* fraction = at + 1;
        const char* p = fraction;
        while (digit(p)) {
            ++p;
        }
        if (any || p > fraction) {
            at = p;
            any = true;
        }
    }
    if (!any) {
        return 0;
    }
    if (at < last && (*at == 'e' || *at == 'E')) {
        const char* p = at + 1;
        if (p < last && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (digit(p)) {
            while (digit(p)) {
                ++p;
            }
            at = p;
        }
    }
    return size_t(at - first);
}

template <class T>
std::from_chars_result Read(const char* first, const char* last, T& v) {
    const size_t length = MatchNumber(first, last);
    if (length == 0) {
        return {first, std::errc::invalid_argument};
    }
    // strtod reads the same grammar once the text is cut where the match ends (no hexadecimal,
    // no leading blanks or plus sign get this far).
    const std::string text(first, length);
    errno = 0;
    const T value = ReadBack<T>(text.c_str());
    if (errno == ERANGE && (value == 0 || std::isinf(value))) {
        return {first + length, std::errc::result_out_of_range};
    }
    v = value;
    return {first + length, std::errc()};
}

}  // namespace

std::to_chars_result ToCharsFallback(char* first, char* last, double v) {
    return Shortest(first, last, v);
}

std::to_chars_result ToCharsFallback(char* first, char* last, float v) {
    return Shortest(first, last, v);
}

std::to_chars_result ToCharsFixedFallback(char* first, char* last, double v, int precision) {
    const int size = std::snprintf(nullptr, 0, "%.*f", precision, v);
    std::string text(size_t(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", precision, v);
    text.pop_back();
    return Put(first, last, text);
}

std::from_chars_result FromCharsFallback(const char* first, const char* last, double& v) {
    return Read(first, last, v);
}

std::from_chars_result FromCharsFallback(const char* first, const char* last, float& v) {
    return Read(first, last, v);
}

}  // namespace cl
