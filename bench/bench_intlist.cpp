// TIntList beside the plain standard-library code doing the same work, in one run: a vector of the list's own
// 16-byte records (value and object), the fair comparison, and a vector of bare 64-bit values, which moves
// half the bytes. The last table gives the list's time ratio to each.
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

// What the list stores per entry; the standard side holds the same bytes.
struct TRecord {
    int64_t Value;
    void* Object;
};
static_assert(sizeof(TRecord) == sizeof(TIntItem));

std::vector<TRecord> Records(const std::vector<int64_t>& Values) {
    std::vector<TRecord> Result;
    for (int64_t V : Values)
        Result.push_back({V, nullptr});
    return Result;
}

void Add_IntList(benchmark::State& State) {
    for (auto _ : State) {
        TIntList List;
        for (int32_t I = 0; I < AppendCount; ++I)
            List.Add(I);
        benchmark::DoNotOptimize(List.Count());
    }
}

void Add_int64(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<int64_t> Vector;
        for (int32_t I = 0; I < AppendCount; ++I)
            Vector.push_back(I);
        benchmark::DoNotOptimize(Vector.data());
    }
}

void Add_records(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<TRecord> Vector;
        for (int32_t I = 0; I < AppendCount; ++I)
            Vector.push_back({I, nullptr});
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

void IndexOf_int64(benchmark::State& State) {
    const auto Values = RandomValues(ScanCount, 1);
    const auto Keys = ScanKeys(Values);
    for (auto _ : State)
        for (int64_t Key : Keys) {
            const auto It = std::find(Values.begin(), Values.end(), Key);
            benchmark::DoNotOptimize(It == Values.end() ? -1 : It - Values.begin());
        }
}

void IndexOf_records(benchmark::State& State) {
    const auto Values = RandomValues(ScanCount, 1);
    const auto Keys = ScanKeys(Values);
    const auto Vector = Records(Values);
    for (auto _ : State)
        for (int64_t Key : Keys) {
            const auto It = std::find_if(Vector.begin(), Vector.end(),
                                         [Key](const TRecord& R) { return R.Value == Key; });
            benchmark::DoNotOptimize(It == Vector.end() ? -1 : It - Vector.begin());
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

void SortedAdd_int64(benchmark::State& State) {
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

void SortedAdd_records(benchmark::State& State) {
    const auto Values = RandomValues(SortedAddCount, 2);
    for (auto _ : State) {
        std::vector<TRecord> Vector;
        for (int64_t V : Values) {
            const auto It = std::lower_bound(Vector.begin(), Vector.end(), V,
                                             [](const TRecord& R, int64_t Key) { return R.Value < Key; });
            if (It == Vector.end() || It->Value != V)
                Vector.insert(It, {V, nullptr});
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

void Sort_int64(benchmark::State& State) {
    const auto Values = RandomValues(SortCount, 3);
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<int64_t> Vector = Values;
        State.ResumeTiming();
        std::sort(Vector.begin(), Vector.end());
        benchmark::DoNotOptimize(Vector.data());
    }
}

void Sort_records(benchmark::State& State) {
    const auto Values = Records(RandomValues(SortCount, 3));
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<TRecord> Vector = Values;
        State.ResumeTiming();
        std::sort(Vector.begin(), Vector.end(),
                  [](const TRecord& A, const TRecord& B) { return A.Value < B.Value; });
        benchmark::DoNotOptimize(Vector.data());
    }
}

BENCHMARK(Add_IntList)->Unit(benchmark::kMillisecond);
BENCHMARK(Add_records)->Unit(benchmark::kMillisecond);
BENCHMARK(Add_int64)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexOf_IntList)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexOf_records)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexOf_int64)->Unit(benchmark::kMicrosecond);
BENCHMARK(SortedAdd_IntList)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedAdd_records)->Unit(benchmark::kMillisecond);
BENCHMARK(SortedAdd_int64)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_IntList)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_records)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort_int64)->Unit(benchmark::kMillisecond);

// Prints as usual, then sets each "X_IntList" beside "X_records" and "X_int64" by CPU time, which the other
// processes of a busy machine disturb less than wall time.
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
        std::printf("\n%-12s %16s %16s\n", "operation", "IntList/records", "IntList/int64");
        bool Met = true;
        for (const auto& [Name, List] : FTimes) {
            const auto Split = Name.find("_IntList");
            if (Split == std::string::npos)
                continue;
            const std::string Operation = Name.substr(0, Split);
            const double ToRecords = Ratio(List, Operation + "_records");
            Met = Met && ToRecords > 0 && ToRecords <= 1.2;
            std::printf("%-12s %16.2f %16.2f\n", Operation.c_str(), ToRecords,
                        Ratio(List, Operation + "_int64"));
        }
        std::printf("Goal: every operation <= 1.2 x the record vector: %s\n", Met ? "met" : "missed");
    }

  private:
    struct Entry {
        double Mean = 0;
        double Single = 0;
        double Time() const { return Mean != 0 ? Mean : Single; }
    };
    // The list's time over the named run's; 0 when that run is missing.
    double Ratio(const Entry& List, const std::string& Other) const {
        const auto It = FTimes.find(Other);
        return It == FTimes.end() || It->second.Time() == 0 ? 0 : List.Time() / It->second.Time();
    }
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
