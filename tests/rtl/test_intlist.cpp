// TIntList in memory: modes, the duplicates rule, growth, notifications, errors and sorting.
#include "IntListTestSupport.h"
#include "TempDir.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

using Access = TIntListTestAccess;
using V = std::vector<int64_t>;

namespace {

// Values chosen around the places where a 64-bit value splits into 32-bit halves: P31 is
// 2147483648, one more than an int32_t can hold, and P32 and P40 have all-zero low halves. The
// shifts start from int64_t{1} because shifting a plain int by 32 or 40 would be undefined.
constexpr int64_t P31 = int64_t{1} << 31;
constexpr int64_t P32 = int64_t{1} << 32;
constexpr int64_t P40 = int64_t{1} << 40;
constexpr int64_t Min64 = std::numeric_limits<int64_t>::min();
constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();

// An object with an address of its own to attach to entries; the tests only compare pointers to it
// and read nothing from it.
struct TTag : TObject {};

} // namespace

// Clear and both sorts must do nothing observable on an empty list: no notification and no
// allocation.
TEST(IntList, NewListIsEmptyAndQuiet) {
    TIntList list;
    TNotifyLog log(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(0), -1);
    // Starts at 99 so that the 0 checked below proves Find writes the insertion position even when
    // it reports a miss.
    int32_t index = 99;
    EXPECT_FALSE(list.Find(0, index));
    EXPECT_EQ(index, 0);
    list.Clear();
    list.Sort();
    list.CustomSort([](TIntList*, int32_t, int32_t) { return int32_t{0}; });
    EXPECT_EQ(log.Text, "");
    EXPECT_EQ(Access::Capacity(list), 0);
}

// Each failing call gets a fresh list, so the checks after it see the effect of that one call
// alone.
TEST(IntList, IndexOutOfRangeRaisesBeforeAnyChange) {
    struct Case {
        const char* Op;
        int32_t Index;
    };
    // With three entries the valid indexes are 0 to 2, so -1 and 3 are the nearest ones outside on
    // either side.
    const Case cases[] = {{"Get", -1},       {"Get", 3},       {"Delete", -1},  {"Delete", 3},
                          {"PutObject", -1}, {"PutObject", 3}, {"Objects", -1}, {"Objects", 3}};
    TTag tag;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Op) + " " + std::to_string(c.Index));
        TIntList list;
        AddAll(list, {10, 20, 30});
        // Attached after the fill, so the log starts empty and anything in it comes from the
        // failing call.
        TNotifyLog log(list);
        const std::string op = c.Op;
        try {
            if (op == "Get")
                list.Get(c.Index);
            else if (op == "Delete")
                list.Delete(c.Index);
            else if (op == "Objects")
                static_cast<void>(list.Objects(c.Index));
            else
                list.PutObject(c.Index, &tag);
            // Records the failure without throwing, so it cannot be mistaken for the exception the
            // catch below waits for.
            ADD_FAILURE() << "no exception";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), L"List index Error");
        }
        EXPECT_EQ(log.Text, "");
        EXPECT_EQ(Values(list), (V{10, 20, 30}));
        // The first Add makes room for four entries and the next two fit into it; a failed call
        // must not alter that.
        EXPECT_EQ(Access::Capacity(list), 4);
    }
}

// Growth adds 4 up to a capacity of 12, then 16 up to 76, then a quarter of the current capacity
// rounded down: 76 + 19 = 95, 95 + 23 = 118, 118 + 29 = 147.
TEST(IntList, CapacityFollowsTheGrowthRuleAndShrinksOnlyThroughClear) {
    TIntList list;
    std::vector<int32_t> seen;
    // The last growth happens at the 119th Add, and 147 entries fill that capacity exactly.
    for (int32_t i = 0; i < 147; ++i) {
        list.Add(i);
        // Keeps a capacity only when it differs from the one before, so the vector holds the
        // growth steps instead of 147 readings.
        if (seen.empty() || seen.back() != Access::Capacity(list))
            seen.push_back(Access::Capacity(list));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));

    // Deleting from the end empties the list entry by entry, which must not give memory back.
    while (list.Count() > 0)
        list.Delete(list.Count() - 1);
    EXPECT_EQ(Access::Capacity(list), 147);
    // Clear on a list that is already empty releases nothing, so the capacity of 147 stays. Only
    // the Clear below, which finds an entry to remove, brings it down to 0.
    list.Clear();
    EXPECT_EQ(Access::Capacity(list), 147);

    list.Add(1);
    list.Clear();
    EXPECT_EQ(Access::Capacity(list), 0);
}

TEST(IntList, UnsortedListAppendsEqualValuesWhateverTheRule) {
    // The rule matters only to sorted lists, so all three values must give the same result here,
    // dupError included.
    for (TDuplicates rule : {dupIgnore, dupAccept, dupError}) {
        SCOPED_TRACE(int(rule));
        TIntList list;
        list.SetDuplicates(rule);
        AddAll(list, {7, 3});
        EXPECT_EQ(list.Add(7), 2);
        EXPECT_EQ(list.IndexOf(7), 0);
        // Removes the first 7, so IndexOf has to move on to the second one, now at index 1.
        list.Delete(0);
        EXPECT_EQ(Values(list), (V{3, 7}));
        EXPECT_EQ(list.IndexOf(7), 1);
    }
}

TEST(IntList, UnsortedIndexOfFindsTheFirstEqualEntryAtEveryPosition) {
    // Lengths around the search's steps of four entries, the value at every position and twice over.
    for (int32_t count = 0; count <= 9; ++count) {
        // For a count of 0 this loop does not run, and only the miss check further down covers the
        // empty list.
        for (int32_t at = 0; at < count; ++at) {
            SCOPED_TRACE(testing::Message() << count << " entries, value at " << at);
            TIntList list;
            // The filler values 0 to count - 1 never equal -P40. The low 32 bits of -P40 are all
            // zero, the same as those of the filler 0, so a search that compared only low halves
            // would stop too early.
            for (int32_t i = 0; i < count; ++i)
                list.Add(i == at ? -P40 : i);
            EXPECT_EQ(list.IndexOf(-P40), at);
            // A second copy at the end must not change the answer, since the first match counts.
            list.Add(-P40);
            EXPECT_EQ(list.IndexOf(-P40), at);
            // The filler stops at count - 1, so count itself is a value the list does not hold.
            EXPECT_EQ(list.IndexOf(count), -1);
        }
        TIntList list;
        for (int32_t i = 0; i < count; ++i)
            list.Add(i);
        EXPECT_EQ(list.IndexOf(-1), -1);
    }
}

// Adds a fourth 3 to a sorted list that has three of them, at indexes 1 to 3. Each rule is judged
// by the returned index, the entries and the notifications.
TEST(IntList, SortedAddAppliesTheDuplicatesRule) {
    struct Case {
        TDuplicates Rule;
        int32_t Index; // -1: raises
        V After;
        const char* Log;
    };
    const Case cases[] = {
        {dupIgnore, 2, {1, 3, 3, 3, 5}, ""},
        {dupAccept, 1, {1, 3, 3, 3, 3, 5}, "<5>6"},
        {dupError, -1, {1, 3, 3, 3, 5}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Rule));
        TIntList list;
        // SetSorted does not sort, so the values must go in already ordered or later searches
        // would work on an unordered list.
        AddAll(list, {1, 3, 3, 3, 5});
        list.SetSorted(true);
        list.SetDuplicates(c.Rule);
        TNotifyLog log(list);
        if (c.Index >= 0) {
            EXPECT_EQ(list.Add(3), c.Index);
        } else {
            // Reached only for dupError, whose Index of -1 marks that Add must raise.
            try {
                list.Add(3);
                ADD_FAILURE() << "no exception";
            } catch (const EStringListError& e) {
                EXPECT_EQ(e.Message(), L"Cannot add integer because if already exists");
            }
        }
        EXPECT_EQ(Values(list), c.After);
        // Only the accepted value is announced; an ignored or refused one must not reach even
        // OnChanging.
        EXPECT_EQ(log.Text, c.Log);
        // Under dupAccept the search settles on the first of the equal entries, index 1. Under the
        // other two rules it reports the middle one of the three, index 2, which is also what the
        // ignored Add returned.
        EXPECT_EQ(list.IndexOf(3), c.Rule == dupAccept ? 1 : 2);
    }
}

TEST(IntList, SortedAddInsertsAtTheOrderedPosition) {
    struct Case {
        int64_t Value;
        int32_t Index;
    };
    // One value for each kind of place among -5, 3 and 10: 4 goes between two entries at index 2,
    // -9 to the front, 11 to the end and -4 just behind the first.
    for (const Case& c : {Case{4, 2}, Case{-9, 0}, Case{11, 3}, Case{-4, 1}}) {
        SCOPED_TRACE(c.Value);
        TIntList list;
        list.SetSorted(true);
        // Given out of order on purpose: with Sorted already set, each Add has to find the right
        // place itself.
        AddAll(list, {10, -5, 3});
        ASSERT_EQ(Values(list), (V{-5, 3, 10}));
        int32_t index = -1;
        // On a miss, Find must report the very index at which the Add below then inserts.
        EXPECT_FALSE(list.Find(c.Value, index));
        EXPECT_EQ(index, c.Index);
        EXPECT_EQ(list.Add(c.Value), c.Index);
        EXPECT_EQ(list.IndexOf(c.Value), c.Index);
        const V after = Values(list);
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
    }
}

TEST(IntList, OrderIsSignedOverAll64Bits) {
    // Each pair is {lower, higher}; the pairs straddle the sign bit and the boundary of the 32-bit halves.
    const std::pair<int64_t, int64_t> pairs[] = {
        {-1, 0},   {1, P32 - 1},        {-P31, P31},    {P31 - 1, P31}, {Min64, Max64},
        {-P32, 1}, {-1 - P32, P32 - 1}, {P32, P32 + 1}, {-P40, -1},     {Max64 - 1, Max64},
    };
    // The pairs catch comparisons that look at one half or treat it with the wrong sign. The low
    // half of P32 - 1 is all ones, so read as a signed number it would be -1 and sort below 1. In
    // {-1 - P32, P32 - 1} the low halves are equal and only the high ones decide. For {Min64,
    // Max64} a comparison by subtraction would overflow.
    for (const auto& [Low, High] : pairs) {
        SCOPED_TRACE(std::to_string(Low) + " < " + std::to_string(High));
        TIntList list;
        AddAll(list, {High, Low});
        // High was added first, so entry 1 is Low and entry 0 is High. The results are compared
        // exactly with -1, 1 and 0, not just by sign.
        EXPECT_EQ(IntListCompareItems(&list, 1, 0), -1);
        EXPECT_EQ(IntListCompareItems(&list, 0, 1), 1);
        EXPECT_EQ(IntListCompareItems(&list, 0, 0), 0);

        TIntList sorted;
        sorted.SetSorted(true);
        // High goes in first, so Low has to be inserted in front of it.
        AddAll(sorted, {High, Low});
        EXPECT_EQ(Values(sorted), (V{Low, High}));
        EXPECT_EQ(sorted.IndexOf(High), 1);
    }
}

// Runs each operation on {10, 20, 30} and compares the whole log. A compound operation shows each
// of its steps: AddObject of a new value gives "<3>4" for the Add and "<4>4" for attaching the
// object.
TEST(IntList, NotificationsBracketEveryChange) {
    struct Case {
        const char* Name;
        std::function<void(TIntList&)> Op;
        const char* Log;
    };
    // Static so that the lambdas below can name it without capturing it.
    static TTag tag;
    const Case cases[] = {
        {"Add", [](TIntList& L) { L.Add(5); }, "<3>4"},
        {"AddObject new", [](TIntList& L) { L.AddObject(5, &tag); }, "<3>4<4>4"},
        {"AddObject present",
         [](TIntList& L) {
             // Setting Sorted leaves no trace in the log. The value 20 is already there, so under
             // the default rule Add passes over it, and the single pair "<3>3" comes from
             // attaching the object.
             L.SetSorted(true);
             L.AddObject(20, &tag);
         },
         "<3>3"},
        {"Add ignored",
         [](TIntList& L) {
             // No rule was set, so this also pins down that a new list ignores duplicates once it
             // is sorted.
             L.SetSorted(true);
             L.Add(20);
         },
         ""},
        {"Delete", [](TIntList& L) { L.Delete(1); }, "<3>2"},
        {"PutObject", [](TIntList& L) { L.PutObject(0, &tag); }, "<3>3"},
        {"Clear", [](TIntList& L) { L.Clear(); }, "<3>0"},
        {"Sort", [](TIntList& L) { L.Sort(); }, "<3>3"},
        {"CustomSort of one entry",
         [](TIntList& L) {
             // Deleting from the back leaves one entry and logs "<3>2<2>1". Nothing follows it,
             // because with a single entry there is nothing to sort.
             L.Delete(2);
             L.Delete(1);
             L.CustomSort([](TIntList*, int32_t, int32_t) { return int32_t{0}; });
         },
         "<3>2<2>1"},
        {"Sort while sorted",
         [](TIntList& L) {
             // A list marked as sorted takes its order as given, so Sort returns without a
             // notification.
             L.SetSorted(true);
             L.Sort();
         },
         ""},
        {"reads",
         [](TIntList& L) {
             // May stay uninitialised because Find writes it.
             int32_t i;
             L.Get(0);
             L.IndexOf(20);
             L.Find(20, i);
             TMemoryStream s;
             L.SaveToStream(&s);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TIntList list;
        AddAll(list, {10, 20, 30});
        TNotifyLog log(list);
        // The log is already attached here, so preparatory calls inside an operation, such as the
        // two Deletes, are recorded as well.
        c.Op(list);
        EXPECT_EQ(log.Text, c.Log);
    }
}

// The object must land at the index Add returns, whether that entry is new or was there before.
TEST(IntList, AddObjectAttachesToTheEntryAddReturns) {
    TTag first, second;
    TIntList list;
    list.SetSorted(true);
    EXPECT_EQ(list.AddObject(8, &first), 0);
    // The 2 goes in front of the 8, which moves to index 1 and has to take its object along.
    EXPECT_EQ(list.AddObject(2, &second), 0);
    EXPECT_EQ(Access::Object(list, 1), &first);
    // The default rule ignores the second 8, so Add returns the existing entry's index 1 and the
    // new object replaces the old one there.
    EXPECT_EQ(list.AddObject(8, &second), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(Access::Object(list, 1), &second);
    EXPECT_EQ(Access::Object(list, 0), &second);

    // Refused: the entry keeps its object and nobody hears of the attempt.
    list.SetDuplicates(dupError);
    TNotifyLog log(list);
    TTag third;
    // Add raises before there is an index to attach to, so the third object never reaches the
    // list.
    EXPECT_THROW(list.AddObject(8, &third), EStringListError);
    EXPECT_EQ(log.Text, "");
    EXPECT_EQ(Values(list), (V{2, 8}));
    EXPECT_EQ(Access::Object(list, 1), &second);
}

// A subclass changes the list's behaviour by overriding the virtual steps; the operations built on them must
// reach the override rather than the base.
TEST(IntList, OperationsGoThroughTheVirtualStepsASubclassOverrides) {
    // Each override notes its name and then calls the base, so the list still works normally while
    // the order of the calls can be compared.
    struct TRecordingList : TIntList {
        std::string Calls;
        bool Find(int64_t Value, int32_t& Index) const override {
            // Find is const, yet the call has to be noted; the cast is allowed because the list in
            // this test is not a const object.
            const_cast<TRecordingList*>(this)->Calls += "Find ";
            return TIntList::Find(Value, Index);
        }
        void CustomSort(TIntListSortCompare Compare) override {
            Calls += "CustomSort ";
            TIntList::CustomSort(Compare);
        }
        void LoadFromStream(TStream* Stream) override {
            Calls += "LoadFromStream ";
            TIntList::LoadFromStream(Stream);
        }
    };
    TTempDir dir;
    const String name = dir.File(L"virtual.dat");
    TRecordingList list;
    AddAll(list, {3, 1});
    // Saved before sorting, so the file holds 3 and then 1, which the load at the end relies on.
    list.SaveToFile(name);
    list.Sort();
    EXPECT_EQ(list.Calls, "CustomSort ");
    // Only a sorted list searches through Find, so the mode must be set before Add and IndexOf are
    // checked for it.
    list.SetSorted(true);
    list.Calls.clear();
    list.Add(2);
    list.IndexOf(3);
    EXPECT_EQ(list.Calls, "Find Find ");
    list.Calls.clear();
    list.LoadFromFile(name);
    // One Find for each of the two values: loading goes through the same sorted Add as a single
    // insertion.
    EXPECT_EQ(list.Calls, "LoadFromStream Find Find ");
    // The 2 added earlier is gone because loading replaces the content, and the file's 3, 1 comes
    // out ordered because the list is sorted.
    EXPECT_EQ(Values(list), (V{1, 3}));
}

// OnChange runs after the insertion, so its exception reaches the caller while the new entry stays
// in the list.
TEST(IntList, ExceptionFromACallbackPassesOutAfterTheChange) {
    TIntList list;
    list.SetOnChange([](TObject*) { throw std::runtime_error("callback"); });
    EXPECT_THROW(list.Add(4), std::runtime_error);
    EXPECT_EQ(Values(list), (V{4}));
}

// OnChanging is the veto: whatever it throws stops the change before a single entry moves.
TEST(IntList, ExceptionFromOnChangingLeavesTheListUnchanged) {
    // Apart from the sorted Add, the start values are out of order, so a Sort that ran despite the
    // veto would show.
    struct Case {
        const char* Name;
        V Start;
        std::function<void(TIntList&)> Op;
    };
    static TTag tag;
    // The two plain Adds differ in room: three entries leave one of four places free, while four
    // fill the list. In the second case the capacity check proves that the veto comes before the
    // memory grows.
    const Case cases[] = {
        {"Add into spare room", {30, 10, 20}, [](TIntList& L) { L.Add(5); }},
        {"Add that grows", {30, 10, 20, 40}, [](TIntList& L) { L.Add(5); }},
        {"sorted Add",
         {10, 20, 30},
         [](TIntList& L) {
             L.SetSorted(true);
             L.Add(15);
         }},
        {"Delete", {30, 10, 20}, [](TIntList& L) { L.Delete(0); }},
        {"Clear", {30, 10, 20}, [](TIntList& L) { L.Clear(); }},
        {"PutObject", {30, 10, 20}, [](TIntList& L) { L.PutObject(1, &tag); }},
        {"Sort", {30, 10, 20}, [](TIntList& L) { L.Sort(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TIntList list;
        AddAll(list, c.Start);
        const int32_t capacity = Access::Capacity(list);
        // Installed only after the fill, because otherwise AddAll itself would be stopped.
        list.SetOnChanging([](TObject*) { throw std::runtime_error("veto"); });
        EXPECT_THROW(c.Op(list), std::runtime_error);
        EXPECT_EQ(Values(list), c.Start);
        // Entry 1 is the one the PutObject case aims at; the start lists all have at least two
        // entries, so it can be read in each case.
        EXPECT_EQ(Access::Object(list, 1), nullptr);
        EXPECT_EQ(Access::Capacity(list), capacity);
    }
}

TEST(IntList, DestructionNotifiesNobody) {
    // Lives outside the inner block because the callbacks refer to it until the list is gone.
    int calls = 0;
    {
        TIntList list;
        AddAll(list, {1, 2});
        list.SetOnChange([&](TObject*) { ++calls; });
        list.SetOnChanging([&](TObject*) { ++calls; });
    }
    EXPECT_EQ(calls, 0);
}

TEST(IntList, SortOrdersInPlaceAndLeavesTheListUnsorted) {
    TIntList list;
    AddAll(list, {3, -1, 2});
    TNotifyLog log(list);
    list.Sort();
    EXPECT_EQ(Values(list), (V{-1, 2, 3}));
    // The whole sort is one change: a single pair, however many entries move.
    EXPECT_EQ(log.Text, "<3>3");
    EXPECT_FALSE(list.Sorted());
    // Appended at index 3, where a sorted list would have put 0 at index 1; sorting once does not
    // switch the list to sorted mode.
    EXPECT_EQ(list.Add(0), 3);
}

TEST(IntList, SortWhileSortedIsSetChangesNothing) {
    TIntList list;
    AddAll(list, {3, -1, 2});
    list.SetSorted(true); // does not sort by itself
    // Called directly to show that CustomSort itself refuses while Sorted is set, so the entries
    // stay out of order.
    list.CustomSort(IntListCompareItems);
    EXPECT_EQ(Values(list), (V{3, -1, 2}));
}

TEST(IntList, SortKeepsEachObjectWithItsValue) {
    // Values needing all 64 bits, duplicates, and enough random ones to exercise the recursion.
    V input = {P40, 5, -P40, 0, 5, Min64, Max64, P32 - 1, -P32, 5, -1, 1};
    // A fixed seed keeps the input the same on each run.
    std::mt19937_64 random(42);
    // The shift varies the size of the numbers: by 0 they use all 64 bits, by 59 only values from
    // -16 to 15 are left, which brings in further duplicates.
    for (int i = 0; i < 500; ++i)
        input.push_back(int64_t(random()) >> (i % 60));
    // Created at full size up front, because the list and the map keep the addresses of its
    // elements.
    std::vector<TTag> tags(input.size());
    std::map<const TObject*, int64_t> owner;

    TIntList list;
    for (size_t i = 0; i < input.size(); ++i) {
        list.AddObject(input[i], &tags[i]);
        owner[&tags[i]] = input[i];
    }
    list.Sort();

    V expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(list), expected);
    std::set<const TObject*> seen;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TObject* object = Access::Object(list, i);
        // The lookup with at() throws for a null or foreign pointer, so a lost object fails the
        // test as well as a swapped one.
        EXPECT_EQ(owner.at(object), list.Get(i)) << "at " << i;
        seen.insert(object);
    }
    // As many different objects as entries means that none was duplicated over another during the
    // swaps.
    EXPECT_EQ(seen.size(), input.size());
}

TEST(IntList, CustomSortFollowsTheSameSequenceAsSort) {
    // Sort takes a shortcut for its own comparison; with many equal values the unstable quicksort reveals any
    // difference in comparisons or swaps as a different arrangement of the objects. Lists whose entries share
    // one object may be sorted any way, so one entry with an object of its own must keep them on the
    // quicksort's way.
    static int calls;
    const auto ascending = [](TIntList* L, int32_t A, int32_t B) -> int32_t {
        ++calls;
        return L->Get(A) < L->Get(B) ? -1 : L->Get(A) > L->Get(B) ? 1 : 0;
    };
    const auto descending = [](TIntList* L, int32_t A, int32_t B) -> int32_t {
        return L->Get(B) < L->Get(A) ? -1 : L->Get(B) > L->Get(A) ? 1 : 0;
    };
    std::vector<TTag> tags(2000);
    const struct {
        const char* Objects;
        std::function<TObject*(size_t Index)> Object;
    } cases[] = {
        {"each its own", [&tags](size_t I) { return &tags[I]; }},
        {"one shared but the last", [&tags](size_t I) { return &tags[I + 1 == tags.size() ? I : 0]; }},
        {"one shared but the first", [&tags](size_t I) { return &tags[I == 0 ? 1 : 0]; }},
        {"none", [](size_t) { return nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Objects);
        // Seeded anew for each case, so the cases differ only in their objects.
        std::mt19937 random(7);
        TIntList fast, general, reverse;
        for (size_t i = 0; i < tags.size(); ++i) {
            // Gives 50 different values, -25 to 24, over 2000 entries, about 40 equal ones each.
            // The cast comes before the subtraction because the generator's result is unsigned and
            // would wrap below zero.
            const int64_t value = int64_t(random() % 50) - 25;
            fast.AddObject(value, c.Object(i));
            general.AddObject(value, c.Object(i));
            reverse.AddObject(value, c.Object(i));
        }
        calls = 0;
        fast.Sort();
        general.CustomSort(ascending);
        // Shows that CustomSort really used the given comparison instead of taking Sort's
        // shortcut.
        EXPECT_GT(calls, 0);
        ASSERT_EQ(Values(fast), Values(general));
        for (int32_t i = 0; i < fast.Count(); ++i)
            ASSERT_EQ(Access::Object(fast, i), Access::Object(general, i)) << "at " << i;

        // Only the values are compared with the reversed order, since the sort is unstable and
        // equal entries need not end up mirrored.
        reverse.CustomSort(descending);
        V expected = Values(fast);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Values(reverse), expected);
    }
}

TEST(IntList, OutOfMemoryLeavesTheListAsItWas) {
    TIntList list;
    AddAll(list, {1, 2, 3, 4});
    // The list must be exactly full, or the Add below would fit without asking for memory.
    ASSERT_EQ(Access::Capacity(list), 4);
    TNotifyLog log(list);
    {
        // The inner block ends the failure before the last Add, which needs working memory calls
        // again.
        TFailingAllocation fail;
        try {
            list.Add(5);
            ADD_FAILURE() << "no exception";
        } catch (const EOutOfMemory& e) {
            EXPECT_EQ(e.Message(), L"Out of memory");
        }
    }
    // OnChanging is called before the list tries to grow, so the opening mark is there without a
    // closing one.
    EXPECT_EQ(log.Text, "<4");
    EXPECT_EQ(Values(list), (V{1, 2, 3, 4}));
    EXPECT_EQ(Access::Capacity(list), 4);
    // The failed attempt must leave the list usable: the same Add now succeeds at index 4.
    EXPECT_EQ(list.Add(5), 4);
}

TEST(IntList, CapacityBeyond32BitsIsRefusedWithoutAllocating) {
    // What growth would ask for once the capacity nears the 32-bit limit.
    const int64_t max32 = std::numeric_limits<int32_t>::max();
    TIntList list;
    AddAll(list, {1, 2});
    // The counter is shared by all tests in the program, and the test above leaves it raised.
    TFailingAllocation::Calls = 0;
    // Follows the fill, which needs memory itself.
    TFailingAllocation fail;
    // Asks for 2147483647 + 536870911 = 2684354558 entries, more than an int32_t holds.
    EXPECT_THROW(Access::SetCapacity(list, max32 + max32 / 4), EOutOfMemory);
    // A failed allocation raises the same exception type, so only the counter shows that the size
    // was refused beforehand.
    EXPECT_EQ(TFailingAllocation::Calls, 0);
    EXPECT_EQ(Values(list), (V{1, 2}));
    EXPECT_EQ(Access::Capacity(list), 4);
}

TEST(IntList, AssignIsRejected) {
    TIntList target, source;
    source.Add(1);
    struct Case {
        TPersistent* Source;
        const wchar_t* Message;
    };
    // The message names the source's class, or nil when there is no source.
    for (const Case& c : {Case{&source, L"Cannot assign a TIntList to a TIntList"},
                          Case{nullptr, L"Cannot assign a nil to a TIntList"}}) {
        try {
            target.Assign(c.Source);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    EXPECT_EQ(target.Count(), 0);
}
