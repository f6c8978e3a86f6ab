#pragma once
// The coroutine library under one name, cl::coro: the standard <coroutine> where the library has
// it, else the Coroutines TS header of older libc++ (emscripten's), which has the same names.

#if __has_include(<coroutine>)
#include <coroutine>
namespace cl::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace cl::coro
#else
#include <experimental/coroutine>
namespace cl::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cl::coro
#endif
