#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep: a broken one aborts, so libFuzzer keeps the input.
inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
