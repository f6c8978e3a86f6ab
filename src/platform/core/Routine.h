#pragma once
// Routines: C++20 coroutines resumed once per frame by the engine.
//
//   Routine Blink() {
//       while (true) {
//           Toggle();
//           co_await WaitForSeconds{0.5f};
//       }
//   }
//   StartCoroutine(Blink());
//
// A Routine is created suspended and owns its coroutine frame until a component starts it; from
// then on the engine owns it. The awaitables below record what the routine waits for; the engine
// tests that condition once per frame in the routine phase.

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/BlockPool.h"
#include "platform/core/Coroutine.h"

namespace cl {

using RoutineId = uint64_t;

enum class WaitKind { NextFrame, Seconds, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::NextFrame;
        float resumeAt = 0.0f;  // scaled engine time, for WaitKind::Seconds
        std::function<bool()> until;

        // Frames come from the block pool, so the routines of one scene lie together.
        static void* operator new(std::size_t size) { return blocks::Allocate(size); }
        static void operator delete(void* p, std::size_t size) noexcept { blocks::Free(p, size); }

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // the game reports no exceptions
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    [[nodiscard]] bool Valid() const { return bool(handle_); }
    // Hands the coroutine frame over (to the engine's scheduler).
    [[nodiscard]] Handle Release() { return std::exchange(handle_, {}); }

private:
    void Destroy() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// Scaled engine time, read when a routine starts waiting.
float RoutineClockNow();

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

// Resume on the first frame at which this many seconds of scaled time have passed.
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().resumeAt = RoutineClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// Resume on the first frame at which the condition holds (tested once per frame, from the next
// frame on).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace cl
