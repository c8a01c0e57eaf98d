// Tests that need a GL context skip on a machine without EGL, so a developer
// without a GPU stack can still run the rest. On CI (CI=true) such a skip is
// a failure instead: a machine that cannot draw must not pass unchecked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

inline bool everyTestMustRun() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace testsupport

// Returns from the calling test (or SetUp) either way.
#define SKIP_WITHOUT_GL(why)                                                   \
    do {                                                                       \
        if (testsupport::everyTestMustRun()) {                                 \
            GTEST_FAIL() << "CI=true, so a missing GL context fails: " << why; \
        } else {                                                               \
            GTEST_SKIP() << why;                                               \
        }                                                                      \
    } while (0)
