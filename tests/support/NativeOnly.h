#pragma once
// A test that needs what the suite built for node lacks (other processes, FIFOs, flock, stderr
// capture, signals) opens with COMMUTER_NATIVE_ONLY("why"): it runs natively and is reported as
// skipped, with its reason, under node.

#include <gtest/gtest.h>

#if defined(__EMSCRIPTEN__)
#define COMMUTER_NATIVE_ONLY(reason) GTEST_SKIP() << "native only: " << (reason)
#else
#define COMMUTER_NATIVE_ONLY(reason) static_cast<void>(0)
#endif
