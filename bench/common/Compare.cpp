#include "Compare.h"

#include <cstdio>
#include <map>

namespace {
// Collects the mean real time per benchmark while still printing the usual table. No colour: the
// reporter would write escape codes in front of the next line printed, whatever the command line.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    CollectingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (run.error_occurred) {
                errors[run.benchmark_name()] = run.error_message;
                continue;
            }
            if (run.iterations == 0)
                continue;
            const double ms = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            times[run.benchmark_name()] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, std::string> errors;
};

// The entry of a benchmark, also when its name carries arguments ("name/8").
template <class T> const T* lookup(const std::map<std::string, T>& entries, const std::string& name) {
    for (const auto& [key, value] : entries)
        if (key == name || key.rfind(name + "/", 0) == 0)
            return &value;
    return nullptr;
}

// Why a side of a comparison has no usable time, empty when it has one.
std::string failure(const CollectingReporter& reporter, const std::string& name) {
    if (const std::string* error = lookup(reporter.errors, name))
        return name + ": " + *error;
    const double* ms = lookup(reporter.times, name);
    if (!ms)
        return name + " did not run";
    if (*ms <= 0)
        return name + " measured no time";
    return {};
}
} // namespace

int RunComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failed = 0;
    for (const Comparison& c : comparisons) {
        // A side that did not run is a failure of the whole run, never a ratio.
        std::string why = failure(reporter, c.ours);
        if (why.empty())
            why = failure(reporter, c.peer);
        if (!why.empty()) {
            std::printf("%s: FAILED (%s)\n", c.name.c_str(), why.c_str());
            ++failed;
            continue;
        }
        const double ours = *lookup(reporter.times, c.ours);
        const double peer = *lookup(reporter.times, c.peer);
        std::printf("%s: ours %.3f ms, %s %.3f ms, ratio %.2f", c.name.c_str(), ours, c.peerName.c_str(),
                    peer, ours / peer);
        if (c.target > 0)
            std::printf(" (target ≤ %.2f)", c.target);
        std::printf("\n");
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return failed == 0 ? 0 : 1;
}
