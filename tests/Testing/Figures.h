#pragma once

#include <QTest>

// Whether this build's figures of time and memory are the program's own. A
// build with AddressSanitizer runs several times slower and keeps freed
// memory in quarantine, so a bound on either says nothing there: the test
// still runs whole (what the sanitizers look for is in every step), and a
// bound not held is told, not failed.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool figuresAreTheProgramsOwn = false;
#else
inline constexpr bool figuresAreTheProgramsOwn = true;
#endif

// How many times longer a long wait may take in this build.
inline constexpr int sanitizedSlowdown = figuresAreTheProgramsOwn ? 1 : 4;

// QVERIFY2 for a bound on a time or an amount of memory.
#define QVERIFY_FIGURE(condition, message)                                                                       \
    do {                                                                                                         \
        if (figuresAreTheProgramsOwn)                                                                            \
            QVERIFY2(condition, message);                                                                        \
        else if (!(condition))                                                                                   \
            qInfo("a figure not held under the sanitizers: %s (%s)", #condition, message);                    \
    } while (false)
