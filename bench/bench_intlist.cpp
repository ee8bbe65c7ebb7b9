// TIntList beside the plain standard-library code doing the same work, in one run: a vector of the list's own
// 16-byte records (value and object), the fair comparison, and a vector of bare 64-bit values, which moves
// half the bytes. The last table gives the list's time ratio to each.
#include "IntList.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int64_t> RandomValues(size_t N, uint64_t Seed) {
    std::mt19937_64 random(Seed);
    std::vector<int64_t> result(N);
    for (int64_t& v : result)
        v = int64_t(random());
    return result;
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
    std::vector<TRecord> result;
    for (int64_t v : Values)
        result.push_back({v, nullptr});
    return result;
}

void Add_IntList(benchmark::State& State) {
    for (auto _ : State) {
        TIntList list;
        for (int32_t i = 0; i < AppendCount; ++i)
            list.Add(i);
        benchmark::DoNotOptimize(list.Count());
    }
}

void Add_int64(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<int64_t> vector;
        for (int32_t i = 0; i < AppendCount; ++i)
            vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
}

void Add_records(benchmark::State& State) {
    for (auto _ : State) {
        std::vector<TRecord> vector;
        for (int32_t i = 0; i < AppendCount; ++i)
            vector.push_back({i, nullptr});
        benchmark::DoNotOptimize(vector.data());
    }
}

// Half the keys are present, spread over the list; the other half are absent and scan all of it.
std::vector<int64_t> ScanKeys(const std::vector<int64_t>& Values) {
    std::vector<int64_t> keys;
    for (size_t i = 0; i < 64; ++i)
        keys.push_back(i % 2 ? Values[i * Values.size() / 64] : int64_t(i));
    return keys;
}

void IndexOf_IntList(benchmark::State& State) {
    const auto values = RandomValues(ScanCount, 1);
    const auto keys = ScanKeys(values);
    TIntList list;
    for (int64_t v : values)
        list.Add(v);
    for (auto _ : State)
        for (int64_t key : keys)
            benchmark::DoNotOptimize(list.IndexOf(key));
}

void IndexOf_int64(benchmark::State& State) {
    const auto values = RandomValues(ScanCount, 1);
    const auto keys = ScanKeys(values);
    for (auto _ : State)
        for (int64_t key : keys) {
            const auto it = std::find(values.begin(), values.end(), key);
            benchmark::DoNotOptimize(it == values.end() ? -1 : it - values.begin());
        }
}

void IndexOf_records(benchmark::State& State) {
    const auto values = RandomValues(ScanCount, 1);
    const auto keys = ScanKeys(values);
    const auto vector = Records(values);
    for (auto _ : State)
        for (int64_t key : keys) {
            const auto it = std::find_if(vector.begin(), vector.end(),
                                         [key](const TRecord& R) { return R.Value == key; });
            benchmark::DoNotOptimize(it == vector.end() ? -1 : it - vector.begin());
        }
}

void SortedAdd_IntList(benchmark::State& State) {
    const auto values = RandomValues(SortedAddCount, 2);
    for (auto _ : State) {
        TIntList list;
        list.SetSorted(true);
        for (int64_t v : values)
            list.Add(v);
        benchmark::DoNotOptimize(list.Count());
    }
}

void SortedAdd_int64(benchmark::State& State) {
    const auto values = RandomValues(SortedAddCount, 2);
    for (auto _ : State) {
        std::vector<int64_t> vector;
        for (int64_t v : values) {
            const auto it = std::lower_bound(vector.begin(), vector.end(), v);
            if (it == vector.end() || *it != v) // the list's default rule ignores equal values
                vector.insert(it, v);
        }
        benchmark::DoNotOptimize(vector.data());
    }
}

void SortedAdd_records(benchmark::State& State) {
    const auto values = RandomValues(SortedAddCount, 2);
    for (auto _ : State) {
        std::vector<TRecord> vector;
        for (int64_t v : values) {
            const auto it = std::lower_bound(vector.begin(), vector.end(), v,
                                             [](const TRecord& R, int64_t Key) { return R.Value < Key; });
            if (it == vector.end() || it->Value != v)
                vector.insert(it, {v, nullptr});
        }
        benchmark::DoNotOptimize(vector.data());
    }
}

void Sort_IntList(benchmark::State& State) {
    const auto values = RandomValues(SortCount, 3);
    for (auto _ : State) {
        State.PauseTiming();
        TIntList list;
        for (int64_t v : values)
            list.Add(v);
        State.ResumeTiming();
        list.Sort();
        benchmark::DoNotOptimize(list.Get(0));
    }
}

void Sort_int64(benchmark::State& State) {
    const auto values = RandomValues(SortCount, 3);
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<int64_t> vector = values;
        State.ResumeTiming();
        std::sort(vector.begin(), vector.end());
        benchmark::DoNotOptimize(vector.data());
    }
}

void Sort_records(benchmark::State& State) {
    const auto values = Records(RandomValues(SortCount, 3));
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<TRecord> vector = values;
        State.ResumeTiming();
        std::sort(vector.begin(), vector.end(),
                  [](const TRecord& A, const TRecord& B) { return A.Value < B.Value; });
        benchmark::DoNotOptimize(vector.data());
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
        for (const Run& r : Runs) {
            if (r.error_occurred)
                continue;
            Entry& e = FTimes[r.run_name.function_name];
            // With repetitions the mean stands for the pair; without them, the single run does.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean")
                e.Mean = r.GetAdjustedCPUTime();
            else if (r.run_type == Run::RT_Iteration)
                e.Single = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %16s %16s\n", "operation", "IntList/records", "IntList/int64");
        bool met = true;
        for (const auto& [Name, List] : FTimes) {
            const auto split = Name.find("_IntList");
            if (split == std::string::npos)
                continue;
            const std::string operation = Name.substr(0, split);
            const double toRecords = Ratio(List, operation + "_records");
            met = met && toRecords > 0 && toRecords <= 1.2;
            std::printf("%-12s %16.2f %16.2f\n", operation.c_str(), toRecords,
                        Ratio(List, operation + "_int64"));
        }
        std::printf("Goal: every operation <= 1.2 x the record vector: %s\n", met ? "met" : "missed");
    }

  private:
    struct Entry {
        double Mean = 0;
        double Single = 0;
        double Time() const { return Mean != 0 ? Mean : Single; }
    };
    // The list's time over the named run's; 0 when that run is missing.
    double Ratio(const Entry& List, const std::string& Other) const {
        const auto it = FTimes.find(Other);
        return it == FTimes.end() || it->second.Time() == 0 ? 0 : List.Time() / it->second.Time();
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
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
