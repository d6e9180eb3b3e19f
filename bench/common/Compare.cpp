#include "Compare.h"

#include <cstdio>
#include <map>

namespace {
// Collects the mean real time per benchmark while still printing the usual table.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double ms = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            times[run.benchmark_name()] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

double lookup(const std::map<std::string, double>& times, const std::string& name) {
    for (const auto& [key, value] : times)
        if (key == name || key.rfind(name + "/", 0) == 0)
            return value;
    return -1;
}
} // namespace

int RunComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Comparison& c : comparisons) {
        const double ours = lookup(reporter.times, c.ours);
        const double peer = lookup(reporter.times, c.peer);
        if (ours < 0 || peer <= 0)
            continue;
        std::printf("%s: ours %.3f ms, %s %.3f ms, ratio %.2f", c.name.c_str(), ours, c.peerName.c_str(), peer,
                    ours / peer);
        if (c.target > 0)
            std::printf(" (target ≤ %.2f)", c.target);
        std::printf("\n");
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
