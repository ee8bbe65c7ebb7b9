// TIntList's operations. The order of calls inside each one (notifications, growth, bisection probes, the
// sort's comparisons and swaps) is part of the list's contract, since callbacks and comparisons observe it.
#include "IntList.h"
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

const wchar_t* const SDuplicateInteger = L"Cannot add integer because if already exists";

namespace {

constexpr const wchar_t* SListIndexError = L"List index Error";

int64_t DecodeInt64(const uint8_t* B) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | B[i];
    return int64_t(v);
}

void EncodeInt64(uint8_t* B, int64_t Value) {
    auto v = uint64_t(Value);
    for (int i = 0; i < 8; ++i, v >>= 8)
        B[i] = uint8_t(v);
}

int32_t CompareValues(int64_t A, int64_t B) {
    return (A > B) - (A < B);
}

int32_t Midpoint(int32_t L, int32_t R) {
    return int32_t((uint32_t(L) + uint32_t(R)) >> 1);
}

// The quicksort: recursion on the left part, a loop over the right one, and comparisons always against the
// pivot entry, whose index follows it through the swaps.
template <class TCompare, class TExchange>
void QuickSortRange(int32_t L, int32_t R, const TCompare& Compare, const TExchange& Exchange) {
    int32_t i;
    do {
        i = L;
        int32_t j = R;
        int32_t p = Midpoint(L, R);
        do {
            while (Compare(i, p) < 0)
                ++i;
            while (Compare(j, p) > 0)
                --j;
            if (i <= j) {
                Exchange(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (L < j)
            QuickSortRange(L, j, Compare, Exchange);
        L = i;
    } while (i < R);
}

// The same quicksort for IntListCompareItems: the pivot entry moves but its value does not, so comparing with
// that value makes exactly the comparisons and swaps of the general path without going through indexes. The
// indexes are pointer-sized only to spare the hot loops a widening per access.
void QuickSortValues(TIntItem* Items, ptrdiff_t L, ptrdiff_t R) {
    ptrdiff_t i;
    do {
        i = L;
        ptrdiff_t j = R;
        const int64_t pivot = Items[(L + R) >> 1].FInteger;
        do {
            while (Items[i].FInteger < pivot)
                ++i;
            while (Items[j].FInteger > pivot)
                --j;
            if (i <= j) {
                std::swap(Items[i], Items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (L < j)
            QuickSortValues(Items, L, j);
        L = i;
    } while (i < R);
}

} // namespace

TIntList::TMemoryCalls TIntList::FMemoryCalls;

int32_t IntListCompareItems(TIntList* List, int32_t Index1, int32_t Index2) {
    return CompareValues(List->FList[Index1].FInteger, List->FList[Index2].FInteger);
}

TIntList::~TIntList() {
    FOnChange = nullptr;
    FOnChanging = nullptr;
    FCount = 0;
    // What SetCapacity(0) does, without the throwing paths a destructor must not reach.
    std::free(FList);
    FList = nullptr;
    FCapacity = 0;
}

void TIntList::Error(const String& Msg, int32_t Data) {
    throw EStringListError(Format(Msg, {Data}));
}

void TIntList::Grow() {
    const int32_t delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(int64_t{FCapacity} + delta);
}

void TIntList::SetCapacity(int64_t NewCapacity) {
    if (NewCapacity == 0) {
        std::free(FList);
        FList = nullptr;
        FCapacity = 0;
        return;
    }
    // Counts and indexes are 32-bit: a capacity beyond that is as unobtainable as the memory for it.
    if (NewCapacity > std::numeric_limits<int32_t>::max())
        throw EOutOfMemory();
    void* block = FMemoryCalls.Realloc(FList, size_t(NewCapacity) * sizeof(TIntItem));
    if (block == nullptr)
        throw EOutOfMemory();
    FList = static_cast<TIntItem*>(block);
    FCapacity = int32_t(NewCapacity);
}

void TIntList::InsertItem(int32_t Index, int64_t Value) {
    Changing();
    if (FCount == FCapacity)
        Grow();
    if (Index < FCount)
        std::memmove(FList + Index + 1, FList + Index, size_t(FCount - Index) * sizeof(TIntItem));
    FList[Index] = TIntItem{Value, nullptr};
    ++FCount;
    Changed();
}

void TIntList::Exchange(int32_t Index1, int32_t Index2) {
    const TIntItem item = FList[Index1];
    FList[Index1] = FList[Index2];
    FList[Index2] = item;
}

void TIntList::QuickSort(int32_t L, int32_t R, TIntListSortCompare SCompare) {
    if (SCompare == IntListCompareItems) {
        // Only the objects of equal values tell one ascending order from another. When every entry carries
        // the same object, entries of equal value are indistinguishable, the quicksort's order is the only
        // ascending one, and the standard library's sort reaches it with fewer comparisons.
        const TObject* object = FList[L].FObject;
        if (std::all_of(FList + L, FList + R + 1,
                        [object](const TIntItem& Item) { return Item.FObject == object; }))
            std::sort(FList + L, FList + R + 1,
                      [](const TIntItem& A, const TIntItem& B) { return A.FInteger < B.FInteger; });
        else
            QuickSortValues(FList, L, R);
    } else {
        QuickSortRange(
            L, R, [this, SCompare](int32_t A, int32_t B) { return SCompare(this, A, B); },
            [this](int32_t A, int32_t B) { Exchange(A, B); });
    }
}

int32_t TIntList::AddGeneral(int64_t Value) {
    int32_t index;
    if (!FSorted) {
        index = FCount;
    } else if (Find(Value, index)) {
        switch (FDuplicates) {
        case dupIgnore:
            return index;
        case dupError:
            Error(SDuplicateInteger, 0);
        case dupAccept:
            break;
        }
    }
    InsertItem(index, Value);
    return index;
}

int32_t TIntList::AddObject(int64_t Value, TObject* AObject) {
    const int32_t index = Add(Value);
    PutObject(index, AObject);
    return index;
}

bool TIntList::Find(int64_t Value, int32_t& Index) const {
    bool result = false;
    int32_t l = 0;
    int32_t h = FCount - 1;
    while (l <= h) {
        const int32_t i = Midpoint(l, h);
        if (FList[i].FInteger < Value) {
            l = i + 1;
        } else {
            h = i - 1;
            if (FList[i].FInteger == Value) {
                result = true;
                if (FDuplicates != dupAccept)
                    l = i;
            }
        }
    }
    Index = l;
    return result;
}

void TIntList::Sort() {
    CustomSort(IntListCompareItems);
}

void TIntList::CustomSort(TIntListSortCompare Compare) {
    if (FSorted || FCount < 2)
        return;
    Changing();
    QuickSort(0, FCount - 1, Compare);
    Changed();
}

void TIntList::LoadFromFile(const String& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TIntList::LoadFromStream(TStream* Stream) {
    Clear();
    uint8_t countBytes[4];
    Stream->ReadBuffer(countBytes, sizeof countBytes);
    const auto count = int32_t(uint32_t(countBytes[0]) | countBytes[1] << 8 | countBytes[2] << 16 |
                               uint32_t(countBytes[3]) << 24);
    // The count is only a claim: nothing is reserved for it, and a value that does not arrive whole ends the
    // load, so a short or lying stream costs no more than the bytes it holds.
    uint8_t valueBytes[8];
    for (int32_t i = 0; i < count; ++i) {
        if (Stream->Read(valueBytes, sizeof valueBytes) != sizeof valueBytes)
            throw EReadError();
        Add(DecodeInt64(valueBytes));
    }
}

void TIntList::SaveToFile(const String& FileName) {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TIntList::SaveToStream(TStream* Stream) const {
    uint8_t bytes[8];
    EncodeInt64(bytes, FCount);
    Stream->WriteBuffer(bytes, 4);
    for (int32_t i = 0; i < FCount; ++i) {
        EncodeInt64(bytes, FList[i].FInteger);
        Stream->WriteBuffer(bytes, sizeof bytes);
    }
}

void TIntList::Clear() {
    if (FCount == 0)
        return;
    Changing();
    FCount = 0;
    SetCapacity(0);
    Changed();
}

void TIntList::Delete(int32_t Index) {
    if (Index < 0 || Index >= FCount)
        Error(SListIndexError, Index);
    Changing();
    --FCount;
    if (Index < FCount)
        std::memmove(FList + Index, FList + Index + 1, size_t(FCount - Index) * sizeof(TIntItem));
    Changed();
}

int64_t TIntList::Get(int32_t Index) const {
    if (Index < 0 || Index >= FCount)
        Error(SListIndexError, Index);
    return FList[Index].FInteger;
}

int32_t TIntList::IndexOf(int64_t Value) const {
    if (!FSorted) {
        // Four entries per test and branch: one at a time, the loop's own bookkeeping costs as much as the
        // comparisons.
        const TIntItem* items = FList;
        const int32_t count = FCount;
        int32_t i = 0;
        for (; i + 4 <= count; i += 4)
            if ((items[i].FInteger == Value) | (items[i + 1].FInteger == Value) |
                (items[i + 2].FInteger == Value) | (items[i + 3].FInteger == Value))
                break;
        for (; i < count; ++i)
            if (items[i].FInteger == Value)
                return i;
        return -1;
    }
    int32_t index;
    return Find(Value, index) ? index : -1;
}

TObject* TIntList::Objects(int32_t Index) const {
    if (Index < 0 || Index >= FCount)
        Error(SListIndexError, Index);
    return FList[Index].FObject;
}

void TIntList::PutObject(int32_t Index, TObject* AObject) {
    if (Index < 0 || Index >= FCount)
        Error(SListIndexError, Index);
    Changing();
    FList[Index].FObject = AObject;
    Changed();
}
