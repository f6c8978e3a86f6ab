#pragma once
// std::to_chars and std::from_chars for every number type, also where the standard library has
// them only for integers (emscripten's libc++ 13). Natively these are the standard functions, so
// text the game writes (event files are compared byte for byte) is the same as ever; elsewhere
// the fallbacks below write the same text and read the same values.

#include <charconv>
#include <system_error>
#include <type_traits>

namespace cl {

// The fallbacks, built everywhere so they are tested against the standard functions natively.
// Shortest digits that read back as v, as fixed or scientific, whichever is shorter (fixed on a
// tie), as std::to_chars(first, last, v) writes them.
std::to_chars_result ToCharsFallback(char* first, char* last, double v);
std::to_chars_result ToCharsFallback(char* first, char* last, float v);
// std::chars_format::fixed with `precision` digits after the point, exactly rounded.
std::to_chars_result ToCharsFixedFallback(char* first, char* last, double v, int precision);
// std::from_chars for chars_format::general: [-]digits[.digits][e[+-]digits], inf, nan.
std::from_chars_result FromCharsFallback(const char* first, const char* last, double& v);
std::from_chars_result FromCharsFallback(const char* first, const char* last, float& v);

#if defined(__cpp_lib_to_chars)
inline constexpr bool kStandardFloatCharConv = true;
#else
inline constexpr bool kStandardFloatCharConv = false;
#endif

template <class T>
std::to_chars_result ToChars(char* first, char* last, T v) {
    if constexpr (std::is_floating_point_v<T> && !kStandardFloatCharConv) {
        return ToCharsFallback(first, last, v);
    } else {
        return std::to_chars(first, last, v);
    }
}

#if defined(__cpp_lib_to_chars)
inline std::to_chars_result ToChars(char* first, char* last, double v, std::chars_format format,
                                    int precision) {
    return std::to_chars(first, last, v, format, precision);
}
#else
// Only chars_format::fixed, the one format the game asks for.
inline std::to_chars_result ToChars(char* first, char* last, double v, std::chars_format,
                                    int precision) {
    return ToCharsFixedFallback(first, last, v, precision);
}
#endif

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& v) {
    if constexpr (std::is_floating_point_v<T> && !kStandardFloatCharConv) {
        return FromCharsFallback(first, last, v);
    } else {
        return std::from_chars(first, last, v);
    }
}

}  // namespace cl
