#include "platform/core/CharConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/BitCast.h"

namespace cl {
namespace {

template <class T>
std::string Text(T v) {
    char buf[64];
    const auto r = ToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// What the game writes, on every platform: the standard's text natively, the fallback's under
// emscripten. Fixed and scientific are chosen by length, fixed on a tie.
TEST(CharConv, NumbersAreWrittenAsTheStandardWritesThem) {
    struct Case {
        double v;
        const char* text;
    };
    const Case doubles[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {123456.0, "123456"},
        {0.001, "0.001"},   // as long as 1e-03: fixed wins the tie
        {0.0001, "1e-04"},  // shorter than 0.0001
        {1e21, "1e+21"},
        {1e22, "1e+22"},
        {1180591620717411303424.0, "1180591620717411303424"},  // 2^70: exact digits, not padding
        {123456789012.0, "123456789012"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const Case& c : doubles) {
        EXPECT_EQ(Text(c.v), c.text);
    }
    const Case floats[] = {
        {0.1f, "0.1"},     {16.666666f, "16.666666"}, {3.4028235e38f, "3.4028235e+38"},
        {1e-40f, "1e-40"}, {1234567.0f, "1234567"},   {1e10f, "1e+10"},
    };
    for (const Case& c : floats) {
        EXPECT_EQ(Text(float(c.v)), c.text);
    }
    // The fixed form with a precision rounds the exact value, as printf's %.1f.
    const Case tenths[] = {{2.25, "2.2"},   {0.05, "0.1"},
                           {-0.04, "-0.0"}, {1e20, "100000000000000000000.0"},
                           {12.35, "12.3"}, {999.96, "1000.0"}};
    for (const Case& c : tenths) {
        char buf[64];
        const auto r = ToChars(buf, buf + sizeof buf, c.v, std::chars_format::fixed, 1);
        EXPECT_EQ(std::string(buf, r.ptr), c.text);
    }
    char small[3];
    EXPECT_EQ(ToChars(small, small + sizeof small, 0.125).ec, std::errc::value_too_large);
    EXPECT_EQ(ToChars(small, small + sizeof small, 12.25, std::chars_format::fixed, 1).ec,
              std::errc::value_too_large);
}

// What the game reads (scripts, stored values, the command line), on every platform.
TEST(CharConv, NumbersAreReadAsTheStandardReadsThem) {
    struct Case {
        const char* text;
        std::errc ec;
        size_t taken;  // characters read
        double value;  // when ec is success
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"1.5", std::errc(), 3, 1.5},
        {"-0.25e2", std::errc(), 7, -25.0},
        {".5", std::errc(), 2, 0.5},
        {"5.", std::errc(), 2, 5.0},
        {"1.5e", std::errc(), 3, 1.5},  // an exponent without digits is not taken
        {"2e+x", std::errc(), 1, 2.0},
        {"3abc", std::errc(), 1, 3.0},
        {"0x10", std::errc(), 1, 0.0},  // no hexadecimal in the general format
        {"inf", std::errc(), 3, inf},
        {"-Infinity", std::errc(), 9, -inf},
        {"infinit", std::errc(), 3, inf},
        {"1e400", std::errc::result_out_of_range, 5, 0},
        {"1e-400", std::errc::result_out_of_range, 6, 0},
        {"+1", std::errc::invalid_argument, 0, 0},
        {" 1", std::errc::invalid_argument, 0, 0},
        {"-", std::errc::invalid_argument, 0, 0},
        {".", std::errc::invalid_argument, 0, 0},
        {"e5", std::errc::invalid_argument, 0, 0},
        {"", std::errc::invalid_argument, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 42.0;
        const char* last = c.text + std::strlen(c.text);
        const auto r = FromChars(c.text, last, v);
        EXPECT_EQ(r.ec, c.ec);
        EXPECT_EQ(r.ptr - c.text, std::ptrdiff_t(c.taken));
        EXPECT_EQ(v, r.ec == std::errc() ? c.value : 42.0) << "unchanged unless read";
    }
    // Only the given range is read, even when more digits follow it.
    const char* digits = "12345";
    double v = 0;
    EXPECT_EQ(FromChars(digits, digits + 2, v).ptr, digits + 2);
    EXPECT_EQ(v, 12.0);
    const char* payload = "nan(1)";
    double nan = 0;
    EXPECT_EQ(FromChars(payload, payload + 6, nan).ptr, payload + 6);
    EXPECT_TRUE(std::isnan(nan));
    // A float range: a subnormal is a number, a value past FLT_MAX is out of range.
    float f = 0;
    const char* tiny = "1e-40";
    EXPECT_EQ(FromChars(tiny, tiny + 5, f).ec, std::errc());
    EXPECT_GT(f, 0.0f);
    const char* huge = "1e39";
    EXPECT_EQ(FromChars(huge, huge + 4, f).ec, std::errc::result_out_of_range);
}

#if defined(__cpp_lib_to_chars)
// Values of every kind: random bit patterns, powers of two and ten, whole numbers, and the
// neighbours of each, which sit where a shortest text is hardest to find.
template <class T, class Bits>
std::vector<T> Samples() {
    std::vector<T> out;
    std::mt19937_64 bits(20);
    auto add = [&](T v) {
        if (std::isfinite(v)) {
            out.push_back(v);
            out.push_back(std::nextafter(v, T(0)));
            out.push_back(std::nextafter(v, std::numeric_limits<T>::infinity()));
            out.push_back(-v);
        }
    };
    for (int i = 0; i < 20000; ++i) {
        add(BitCast<T>(Bits(bits())));
    }
    for (int e = std::numeric_limits<T>::min_exponent - 30;
         e < std::numeric_limits<T>::max_exponent; ++e) {
        add(std::ldexp(T(1), e));
    }
    for (int e = std::numeric_limits<T>::min_exponent10 - 10;
         e <= std::numeric_limits<T>::max_exponent10; ++e) {
        add(T(std::pow(10.0L, e)));
    }
    for (int i = 1; i < 3000; ++i) {
        add(T(i));
        add(T(i) / 16);
        add(T(i) / 10);
    }
    return out;
}

template <class T>
void CompareWithTheStandard(const std::vector<T>& values) {
    int mismatches = 0;
    for (const T v : values) {
        char ours[64];
        char theirs[64];
        const auto a = ToCharsFallback(ours, ours + sizeof ours, v);
        const auto b = std::to_chars(theirs, theirs + sizeof theirs, v);
        const std::string text(theirs, b.ptr);
        if (std::string(ours, a.ptr) != text && ++mismatches <= 10) {
            ADD_FAILURE() << "wrote " << std::string(ours, a.ptr) << " for " << text;
        }
        T readOurs = 0;
        T readTheirs = 0;
        const auto c = FromCharsFallback(text.data(), text.data() + text.size(), readOurs);
        std::from_chars(text.data(), text.data() + text.size(), readTheirs);
        if ((c.ptr != text.data() + text.size() ||
             std::memcmp(&readOurs, &readTheirs, sizeof(T)) != 0 || readOurs != v) &&
            ++mismatches <= 10) {
            ADD_FAILURE() << "read " << text << " differently";
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size();
}
#endif

TEST(CharConv, FallbacksWriteAndReadAsTheStandardFunctions) {
#if defined(__cpp_lib_to_chars)
    CompareWithTheStandard(Samples<double, uint64_t>());
    CompareWithTheStandard(Samples<float, uint32_t>());
    // The fixed form with a precision, over the distances the stop readout shows.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        const double v = double(bits() % 2000000) / 997.0 - 50.0;
        for (int precision : {0, 1, 3}) {
            char ours[64];
            char theirs[64];
            const auto a = ToCharsFixedFallback(ours, ours + sizeof ours, v, precision);
            const auto b = std::to_chars(theirs, theirs + sizeof theirs, v,
                                         std::chars_format::fixed, precision);
            ASSERT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr)) << v;
        }
    }
    // Texts that are not numbers, or not only numbers, stop both readers at the same place.
    for (const std::string text : {"1.5e", "2e+x", "0x10", "+1", " 1", "-", ".", "infinit",
                                   "nan(abc)", "nan(abc", "-.5e-3z", "1e400", "1e-400", "00012"}) {
        double ours = 7;
        double theirs = 7;
        const auto a = FromCharsFallback(text.data(), text.data() + text.size(), ours);
        const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
        EXPECT_EQ(a.ptr, b.ptr) << text;
        EXPECT_EQ(a.ec, b.ec) << text;
        if (a.ec == std::errc() && !std::isnan(ours)) {
            EXPECT_EQ(ours, theirs) << text;
        }
    }
#else
    GTEST_SKIP() << "native only: this standard library has no floating-point to_chars to compare "
                    "the fallbacks with (the tests above check them on their own)";
#endif
}

}  // namespace
}  // namespace cl
