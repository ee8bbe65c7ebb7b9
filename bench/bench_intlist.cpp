// TIntList beside the plain standard-library code doing the same work, each pair in one run; the last table
// gives each pair's time ratio (list / std).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "IntList.h"

namespace {

std::vector<int64_t> RandomValues(size_t N, uint64_t Seed) {
    std::mt19937_64 Random(Seed);
    std::vector<int64_t> Result(N);
    for (int64_t& V : Result)
        V = static_cast<int64_t>(Random());
    return Result;
}

constexpr int32_t AppendCount = 1'000'000;
constexpr int32_t ScanCount = 10'000;
constexpr int32_t SortedAddCount = 100'000;
constexpr int32_t SortCount = 1'000'000;

void Add_IntList(benchmark::State& State) {
    for (auto _ : State) {
        TIntList List;
        for (int32_t I = 0; I < AppendCount; ++I)
            List.Add(I);
        benchmark::DoNotOptimize(List.Count());
    }
}

void Add_std(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<int64_t> Vector;
        for (int32_t I = 0; I < AppendCount; ++I)
            Vector.push_back(I);
        benchmark::DoNotOptimize(Vector.data());
    }
}

// Half the keys are present, spread over the list; the other half are absent and scan all of it.
std::vector<int64_t> ScanKeys(const std::vector<int64_t>& Values) {
    std::vector<int64_t> Keys;
    for (size_t I = 0; I < 64; ++I)
        Keys.push_back(I % 2 ? Values[I * Values.size() / 64] : static_cast<int64_t>(I));
    return Keys;
}

void IndexOf_IntList(benchmark::State& State) {
    const auto Values = RandomValues(ScanCount, 1);
    const auto Keys = ScanKeys(Values);
    TIntList List;
    for (int64_t V : Values)
        List.Add(V);
    for (auto _ : State)
        for (int64_t Key : Keys)
            benchmark::DoNotOptimize(List.IndexOf(Key));
}

void IndexOf_std(benchmark::State& State) {
    const auto Values = RandomValues(ScanCount, 1);
    const auto Keys = ScanKeys(Values);
    for (auto _ : State)
        for (int64_t Key : Keys) {
            const auto It = std::find(Values.begin(), Values.end(), Key);
            benchmark::DoNotOptimize(It == Values.end() ? -1 : It - Values.begin());
        }
}

void SortedAdd_IntList(benchmark::State& State) {
    const auto Values = RandomValues(SortedAddCount, 2);
    for (auto _ : State) {
        TIntList List;
        List.SetSorted(true);
        for (int64_t V : Values)
            List.Add(V);
        benchmark::DoNotOptimize(List.Count());
    }
}

void SortedAdd_std(benchmark::State& State) {
    const auto Values = RandomValues(SortedAddCount, 2);
    for (auto _ : State) {
        std::vector<int64_t> Vector;
        for (int64_t V : Values) {
            const auto It = std::lower_bound(Vector.begin(), Vector.end(), V);
            if (It == Vector.end() || *It != V) // the list's default rule ignores equal values
                Vector.insert(It, V);
        }
        benchmark::DoNotOptimize(Vector.data());
    }
}

void Sort_IntList(benchmark::State& State) {
    const auto Values = RandomValues(SortCount, 3);
    for (auto _ : State) {
        State.PauseTiming();
        TIntList List;
        for (int64_t V : Values)
            List.Add(V);
        State.ResumeTiming();
        List.Sort();
        benchmark::DoNotOptimize(List.Get(0));
    }
}

void Sort_std(benchmark::State& State) {
    const auto Values = RandomValues(SortCount, 3);
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<int64_t> Vector = Values;
        State.ResumeTiming();
        std::sort(Vector.begin(), Vector.end());
        benchmark::DoNotOptimize(Vector.data());
    }
}

BENCHMARK(Add_IntList)->Unit(benchmark::kMillisecond);
BENCHMARK(Add_std)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexOf_IntList)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexOf_std)->Unit(benchmark::kMicrosecond);
BENCHMARK(SortedAdd_IntList)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedAdd_std)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_IntList)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_std)->Unit(benchmark::kMillisecond);

// Prints as usual, then pairs "X_IntList" with "X_std" by CPU time, which the other processes of a busy
// machine disturb less than wall time.
class TRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            if (R.error_occurred)
                continue;
            Entry& E = FTimes[R.run_name.function_name];
            // With repetitions the mean stands for the pair; without them, the single run does.
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "mean")
                E.Mean = R.GetAdjustedCPUTime();
            else if (R.run_type == Run::RT_Iteration)
                E.Single = R.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %12s\n", "operation", "IntList/std");
        for (const auto& [Name, List] : FTimes) {
            const auto Split = Name.find("_IntList");
            if (Split == std::string::npos)
                continue;
            const auto Std = FTimes.find(Name.substr(0, Split) + "_std");
            if (Std == FTimes.end())
                continue;
            const double Ratio = List.Time() / Std->second.Time();
            std::printf("%-12s %12.2f%s\n", Name.substr(0, Split).c_str(), Ratio,
                        Ratio > 1.5 ? "  > 1.5" : "");
        }
    }

  private:
    struct Entry {
        double Mean = 0;
        double Single = 0;
        double Time() const { return Mean != 0 ? Mean : Single; }
    };
    std::map<std::string, Entry> FTimes;
};

} // namespace

int main(int argc, char** argv) {
    // glibc raises its mmap threshold when it frees a large mapped block, so whether a 8-16 MB buffer comes
    // from fresh pages (a page fault every 4 KB) or from the warm heap depends on which benchmark ran before
    // and on how many iterations ran: the same vector loop measured 1 ms after the list's run and 14 ms
    // alone. Fixed thresholds keep every large block in the heap, so both sides of a pair run on warm memory.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
