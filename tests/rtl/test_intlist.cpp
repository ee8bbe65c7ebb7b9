// TIntList in memory: modes, the duplicates rule, growth, notifications, errors and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "IntListTestSupport.h"

using Access = TIntListTestAccess;
using V = std::vector<int64_t>;

namespace {

constexpr int64_t P31 = int64_t{1} << 31;
constexpr int64_t P32 = int64_t{1} << 32;
constexpr int64_t P40 = int64_t{1} << 40;
constexpr int64_t Min64 = std::numeric_limits<int64_t>::min();
constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();

struct TTag : TObject {};

} // namespace

TEST(IntList, NewListIsEmptyAndQuiet) {
    TIntList List;
    TNotifyLog Log(List);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.IndexOf(0), -1);
    int32_t Index = 99;
    EXPECT_FALSE(List.Find(0, Index));
    EXPECT_EQ(Index, 0);
    List.Clear();
    List.Sort();
    List.CustomSort([](TIntList*, int32_t, int32_t) { return int32_t{0}; });
    EXPECT_EQ(Log.Text, "");
    EXPECT_EQ(Access::Capacity(List), 0);
}

TEST(IntList, IndexOutOfRangeRaisesBeforeAnyChange) {
    struct Case {
        const char* Op;
        int32_t Index;
    };
    const Case Cases[] = {{"Get", -1},   {"Get", 3},        {"Delete", -1},
                          {"Delete", 3}, {"PutObject", -1}, {"PutObject", 3}};
    TTag Tag;
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Op) + " " + std::to_string(C.Index));
        TIntList List;
        AddAll(List, {10, 20, 30});
        TNotifyLog Log(List);
        const std::string Op = C.Op;
        try {
            if (Op == "Get")
                List.Get(C.Index);
            else if (Op == "Delete")
                List.Delete(C.Index);
            else
                List.PutObject(C.Index, &Tag);
            ADD_FAILURE() << "no exception";
        } catch (const EStringListError& E) {
            EXPECT_EQ(E.Message(), L"List index Error");
        }
        EXPECT_EQ(Log.Text, "");
        EXPECT_EQ(Values(List), (V{10, 20, 30}));
        EXPECT_EQ(Access::Capacity(List), 4);
    }
}

TEST(IntList, CapacityFollowsTheGrowthRuleAndShrinksOnlyThroughClear) {
    TIntList List;
    std::vector<int32_t> Seen;
    for (int32_t I = 0; I < 147; ++I) {
        List.Add(I);
        if (Seen.empty() || Seen.back() != Access::Capacity(List))
            Seen.push_back(Access::Capacity(List));
    }
    EXPECT_EQ(Seen, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));

    while (List.Count() > 0)
        List.Delete(List.Count() - 1);
    EXPECT_EQ(Access::Capacity(List), 147);
    List.Clear();
    EXPECT_EQ(Access::Capacity(List), 147);

    List.Add(1);
    List.Clear();
    EXPECT_EQ(Access::Capacity(List), 0);
}

TEST(IntList, UnsortedListAppendsEqualValuesWhateverTheRule) {
    for (TDuplicates Rule : {dupIgnore, dupAccept, dupError}) {
        SCOPED_TRACE(static_cast<int>(Rule));
        TIntList List;
        List.SetDuplicates(Rule);
        AddAll(List, {7, 3});
        EXPECT_EQ(List.Add(7), 2);
        EXPECT_EQ(List.IndexOf(7), 0);
        List.Delete(0);
        EXPECT_EQ(Values(List), (V{3, 7}));
        EXPECT_EQ(List.IndexOf(7), 1);
    }
}

TEST(IntList, UnsortedIndexOfFindsTheFirstEqualEntryAtEveryPosition) {
    // Lengths around the search's steps of four entries, the value at every position and twice over.
    for (int32_t Count = 0; Count <= 9; ++Count) {
        for (int32_t At = 0; At < Count; ++At) {
            SCOPED_TRACE(testing::Message() << Count << " entries, value at " << At);
            TIntList List;
            for (int32_t I = 0; I < Count; ++I)
                List.Add(I == At ? -P40 : I);
            EXPECT_EQ(List.IndexOf(-P40), At);
            List.Add(-P40);
            EXPECT_EQ(List.IndexOf(-P40), At);
            EXPECT_EQ(List.IndexOf(Count), -1);
        }
        TIntList List;
        for (int32_t I = 0; I < Count; ++I)
            List.Add(I);
        EXPECT_EQ(List.IndexOf(-1), -1);
    }
}

TEST(IntList, SortedAddAppliesTheDuplicatesRule) {
    struct Case {
        TDuplicates Rule;
        int32_t Index; // -1: raises
        V After;
        const char* Log;
    };
    const Case Cases[] = {
        {dupIgnore, 2, {1, 3, 3, 3, 5}, ""},
        {dupAccept, 1, {1, 3, 3, 3, 3, 5}, "<5>6"},
        {dupError, -1, {1, 3, 3, 3, 5}, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Rule));
        TIntList List;
        AddAll(List, {1, 3, 3, 3, 5});
        List.SetSorted(true);
        List.SetDuplicates(C.Rule);
        TNotifyLog Log(List);
        if (C.Index >= 0) {
            EXPECT_EQ(List.Add(3), C.Index);
        } else {
            try {
                List.Add(3);
                ADD_FAILURE() << "no exception";
            } catch (const EStringListError& E) {
                EXPECT_EQ(E.Message(), L"Cannot add integer because if already exists");
            }
        }
        EXPECT_EQ(Values(List), C.After);
        EXPECT_EQ(Log.Text, C.Log);
        EXPECT_EQ(List.IndexOf(3), C.Rule == dupAccept ? 1 : 2);
    }
}

TEST(IntList, SortedAddInsertsAtTheOrderedPosition) {
    struct Case {
        int64_t Value;
        int32_t Index;
    };
    for (const Case& C : {Case{4, 2}, Case{-9, 0}, Case{11, 3}, Case{-4, 1}}) {
        SCOPED_TRACE(C.Value);
        TIntList List;
        List.SetSorted(true);
        AddAll(List, {10, -5, 3});
        ASSERT_EQ(Values(List), (V{-5, 3, 10}));
        int32_t Index = -1;
        EXPECT_FALSE(List.Find(C.Value, Index));
        EXPECT_EQ(Index, C.Index);
        EXPECT_EQ(List.Add(C.Value), C.Index);
        EXPECT_EQ(List.IndexOf(C.Value), C.Index);
        const V After = Values(List);
        EXPECT_TRUE(std::is_sorted(After.begin(), After.end()));
    }
}

TEST(IntList, OrderIsSignedOverAll64Bits) {
    // Each pair is {lower, higher}; the pairs straddle the sign bit and the boundary of the 32-bit halves.
    const std::pair<int64_t, int64_t> Pairs[] = {
        {-1, 0},   {1, P32 - 1},        {-P31, P31},    {P31 - 1, P31}, {Min64, Max64},
        {-P32, 1}, {-1 - P32, P32 - 1}, {P32, P32 + 1}, {-P40, -1},     {Max64 - 1, Max64},
    };
    for (const auto& [Low, High] : Pairs) {
        SCOPED_TRACE(std::to_string(Low) + " < " + std::to_string(High));
        TIntList List;
        AddAll(List, {High, Low});
        EXPECT_EQ(IntListCompareItems(&List, 1, 0), -1);
        EXPECT_EQ(IntListCompareItems(&List, 0, 1), 1);
        EXPECT_EQ(IntListCompareItems(&List, 0, 0), 0);

        TIntList Sorted;
        Sorted.SetSorted(true);
        AddAll(Sorted, {High, Low});
        EXPECT_EQ(Values(Sorted), (V{Low, High}));
        EXPECT_EQ(Sorted.IndexOf(High), 1);
    }
}

TEST(IntList, NotificationsBracketEveryChange) {
    struct Case {
        const char* Name;
        std::function<void(TIntList&)> Op;
        const char* Log;
    };
    static TTag Tag;
    const Case Cases[] = {
        {"Add", [](TIntList& L) { L.Add(5); }, "<3>4"},
        {"AddObject new", [](TIntList& L) { L.AddObject(5, &Tag); }, "<3>4<4>4"},
        {"AddObject present",
         [](TIntList& L) {
             L.SetSorted(true);
             L.AddObject(20, &Tag);
         },
         "<3>3"},
        {"Add ignored",
         [](TIntList& L) {
             L.SetSorted(true);
             L.Add(20);
         },
         ""},
        {"Delete", [](TIntList& L) { L.Delete(1); }, "<3>2"},
        {"PutObject", [](TIntList& L) { L.PutObject(0, &Tag); }, "<3>3"},
        {"Clear", [](TIntList& L) { L.Clear(); }, "<3>0"},
        {"Sort", [](TIntList& L) { L.Sort(); }, "<3>3"},
        {"Sort while sorted",
         [](TIntList& L) {
             L.SetSorted(true);
             L.Sort();
         },
         ""},
        {"reads",
         [](TIntList& L) {
             int32_t I;
             L.Get(0);
             L.IndexOf(20);
             L.Find(20, I);
             TMemoryStream S;
             L.SaveToStream(&S);
         },
         ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TIntList List;
        AddAll(List, {10, 20, 30});
        TNotifyLog Log(List);
        C.Op(List);
        EXPECT_EQ(Log.Text, C.Log);
    }
}

TEST(IntList, AddObjectAttachesToTheEntryAddReturns) {
    TTag First, Second;
    TIntList List;
    List.SetSorted(true);
    EXPECT_EQ(List.AddObject(8, &First), 0);
    EXPECT_EQ(List.AddObject(2, &Second), 0);
    EXPECT_EQ(Access::Object(List, 1), &First);
    EXPECT_EQ(List.AddObject(8, &Second), 1);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(Access::Object(List, 1), &Second);
    EXPECT_EQ(Access::Object(List, 0), &Second);
}

TEST(IntList, ExceptionFromACallbackPassesOutAfterTheChange) {
    TIntList List;
    List.SetOnChange([](TObject*) { throw std::runtime_error("callback"); });
    EXPECT_THROW(List.Add(4), std::runtime_error);
    EXPECT_EQ(Values(List), (V{4}));
}

TEST(IntList, DestructionNotifiesNobody) {
    int Calls = 0;
    {
        TIntList List;
        AddAll(List, {1, 2});
        List.SetOnChange([&](TObject*) { ++Calls; });
        List.SetOnChanging([&](TObject*) { ++Calls; });
    }
    EXPECT_EQ(Calls, 0);
}

TEST(IntList, SortOrdersInPlaceAndLeavesTheListUnsorted) {
    TIntList List;
    AddAll(List, {3, -1, 2});
    TNotifyLog Log(List);
    List.Sort();
    EXPECT_EQ(Values(List), (V{-1, 2, 3}));
    EXPECT_EQ(Log.Text, "<3>3");
    EXPECT_FALSE(List.Sorted());
    EXPECT_EQ(List.Add(0), 3);
}

TEST(IntList, SortWhileSortedIsSetChangesNothing) {
    TIntList List;
    AddAll(List, {3, -1, 2});
    List.SetSorted(true); // does not sort by itself
    List.CustomSort(IntListCompareItems);
    EXPECT_EQ(Values(List), (V{3, -1, 2}));
}

TEST(IntList, SortKeepsEachObjectWithItsValue) {
    // Values needing all 64 bits, duplicates, and enough random ones to exercise the recursion.
    V Input = {P40, 5, -P40, 0, 5, Min64, Max64, P32 - 1, -P32, 5, -1, 1};
    std::mt19937_64 Random(42);
    for (int I = 0; I < 500; ++I)
        Input.push_back(static_cast<int64_t>(Random()) >> (I % 60));
    std::vector<TTag> Tags(Input.size());
    std::map<const TObject*, int64_t> Owner;

    TIntList List;
    for (size_t I = 0; I < Input.size(); ++I) {
        List.AddObject(Input[I], &Tags[I]);
        Owner[&Tags[I]] = Input[I];
    }
    List.Sort();

    V Expected = Input;
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Values(List), Expected);
    std::set<const TObject*> Seen;
    for (int32_t I = 0; I < List.Count(); ++I) {
        const TObject* Object = Access::Object(List, I);
        EXPECT_EQ(Owner.at(Object), List.Get(I)) << "at " << I;
        Seen.insert(Object);
    }
    EXPECT_EQ(Seen.size(), Input.size());
}

TEST(IntList, CustomSortFollowsTheSameSequenceAsSort) {
    // Sort takes a shortcut for its own comparison; with many equal values the unstable quicksort reveals any
    // difference in comparisons or swaps as a different arrangement of the objects. Lists whose entries share
    // one object may be sorted any way, so one entry with an object of its own must keep them on the
    // quicksort's way.
    static int Calls;
    const auto Ascending = [](TIntList* L, int32_t A, int32_t B) -> int32_t {
        ++Calls;
        return L->Get(A) < L->Get(B) ? -1 : L->Get(A) > L->Get(B) ? 1 : 0;
    };
    const auto Descending = [](TIntList* L, int32_t A, int32_t B) -> int32_t {
        return L->Get(B) < L->Get(A) ? -1 : L->Get(B) > L->Get(A) ? 1 : 0;
    };
    std::vector<TTag> Tags(2000);
    const struct {
        const char* Objects;
        std::function<TObject*(size_t Index)> Object;
    } Cases[] = {
        {"each its own", [&Tags](size_t I) { return &Tags[I]; }},
        {"one shared but the last", [&Tags](size_t I) { return &Tags[I + 1 == Tags.size() ? I : 0]; }},
        {"one shared but the first", [&Tags](size_t I) { return &Tags[I == 0 ? 1 : 0]; }},
        {"none", [](size_t) { return nullptr; }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Objects);
        std::mt19937 Random(7);
        TIntList Fast, General, Reverse;
        for (size_t I = 0; I < Tags.size(); ++I) {
            const int64_t Value = static_cast<int64_t>(Random() % 50) - 25;
            Fast.AddObject(Value, C.Object(I));
            General.AddObject(Value, C.Object(I));
            Reverse.AddObject(Value, C.Object(I));
        }
        Calls = 0;
        Fast.Sort();
        General.CustomSort(Ascending);
        EXPECT_GT(Calls, 0);
        ASSERT_EQ(Values(Fast), Values(General));
        for (int32_t I = 0; I < Fast.Count(); ++I)
            ASSERT_EQ(Access::Object(Fast, I), Access::Object(General, I)) << "at " << I;

        Reverse.CustomSort(Descending);
        V Expected = Values(Fast);
        std::reverse(Expected.begin(), Expected.end());
        EXPECT_EQ(Values(Reverse), Expected);
    }
}

TEST(IntList, OutOfMemoryLeavesTheListAsItWas) {
    TIntList List;
    AddAll(List, {1, 2, 3, 4});
    ASSERT_EQ(Access::Capacity(List), 4);
    TNotifyLog Log(List);
    {
        TFailingAllocation Fail;
        try {
            List.Add(5);
            ADD_FAILURE() << "no exception";
        } catch (const EOutOfMemory& E) {
            EXPECT_EQ(E.Message(), L"Out of memory");
        }
    }
    EXPECT_EQ(Log.Text, "<4");
    EXPECT_EQ(Values(List), (V{1, 2, 3, 4}));
    EXPECT_EQ(Access::Capacity(List), 4);
    EXPECT_EQ(List.Add(5), 4);
}

TEST(IntList, CapacityBeyond32BitsIsRefusedWithoutAllocating) {
    // What growth would ask for once the capacity nears the 32-bit limit.
    const int64_t Max32 = std::numeric_limits<int32_t>::max();
    TIntList List;
    AddAll(List, {1, 2});
    TFailingAllocation::Calls = 0;
    TFailingAllocation Fail;
    EXPECT_THROW(Access::SetCapacity(List, Max32 + Max32 / 4), EOutOfMemory);
    EXPECT_EQ(TFailingAllocation::Calls, 0);
    EXPECT_EQ(Values(List), (V{1, 2}));
    EXPECT_EQ(Access::Capacity(List), 4);
}

TEST(IntList, AssignIsRejected) {
    TIntList Target, Source;
    Source.Add(1);
    struct Case {
        TPersistent* Source;
        const wchar_t* Message;
    };
    for (const Case& C : {Case{&Source, L"Cannot assign a TIntList to a TIntList"},
                          Case{nullptr, L"Cannot assign a nil to a TIntList"}}) {
        try {
            Target.Assign(C.Source);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
    EXPECT_EQ(Target.Count(), 0);
}
