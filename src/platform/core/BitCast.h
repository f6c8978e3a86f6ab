#pragma once
// std::bit_cast for the standard libraries that lack it (emscripten's libc++ 13).

#include <cstring>
#include <type_traits>

namespace cl {

// The bits of `from` read as a To, the same size and trivially copyable.
template <class To, class From>
[[nodiscard]] To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace cl
