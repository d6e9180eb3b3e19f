#pragma once

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// One comparison of the project's benchmarks: our benchmark beside a peer measured in the same run.
struct Comparison {
    std::string name;     // printed name, e.g. "startup"
    std::string ours;     // benchmark name of our side
    std::string peer;     // benchmark name of the peer
    std::string peerName; // printed name of the peer, e.g. "minimal Qt window"
    double target = 0;    // the ratio to stay under (0: none)
};

// Runs the registered benchmarks, then prints one line per comparison:
// "NAME: ours X ms, PEER Y ms, ratio R" (with "target ≤ T" when one is set). A comparison one of
// whose benchmarks failed, did not run or measured no time prints "NAME: FAILED (why)" instead, and
// the result is then 1 (0 when every comparison was printed).
int RunComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons);
