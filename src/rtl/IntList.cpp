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
    uint64_t V = 0;
    for (int I = 7; I >= 0; --I)
        V = (V << 8) | B[I];
    return static_cast<int64_t>(V);
}

void EncodeInt64(uint8_t* B, int64_t Value) {
    auto V = static_cast<uint64_t>(Value);
    for (int I = 0; I < 8; ++I, V >>= 8)
        B[I] = static_cast<uint8_t>(V);
}

int32_t CompareValues(int64_t A, int64_t B) {
    return (A > B) - (A < B);
}

int32_t Midpoint(int32_t L, int32_t R) {
    return static_cast<int32_t>((static_cast<uint32_t>(L) + static_cast<uint32_t>(R)) >> 1);
}

// The quicksort: recursion on the left part, a loop over the right one, and comparisons always against the
// pivot entry, whose index follows it through the swaps.
template <class TCompare, class TExchange>
void QuickSortRange(int32_t L, int32_t R, const TCompare& Compare, const TExchange& Exchange) {
    int32_t I;
    do {
        I = L;
        int32_t J = R;
        int32_t P = Midpoint(L, R);
        do {
            while (Compare(I, P) < 0)
                ++I;
            while (Compare(J, P) > 0)
                --J;
            if (I <= J) {
                Exchange(I, J);
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J)
            QuickSortRange(L, J, Compare, Exchange);
        L = I;
    } while (I < R);
}

// The same quicksort for IntListCompareItems: the pivot entry moves but its value does not, so comparing with
// that value makes exactly the comparisons and swaps of the general path without going through indexes. The
// indexes are pointer-sized only to spare the hot loops a widening per access.
void QuickSortValues(TIntItem* Items, ptrdiff_t L, ptrdiff_t R) {
    ptrdiff_t I;
    do {
        I = L;
        ptrdiff_t J = R;
        const int64_t Pivot = Items[(L + R) >> 1].FInteger;
        do {
            while (Items[I].FInteger < Pivot)
                ++I;
            while (Items[J].FInteger > Pivot)
                --J;
            if (I <= J) {
                std::swap(Items[I], Items[J]);
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J)
            QuickSortValues(Items, L, J);
        L = I;
    } while (I < R);
}

} // namespace

void* (*TIntList::FReallocMemory)(void* Block, size_t Size) = std::realloc;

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
    const int32_t Delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(int64_t{FCapacity} + Delta);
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
    void* Block = FReallocMemory(FList, static_cast<size_t>(NewCapacity) * sizeof(TIntItem));
    if (Block == nullptr)
        throw EOutOfMemory();
    FList = static_cast<TIntItem*>(Block);
    FCapacity = static_cast<int32_t>(NewCapacity);
}

void TIntList::InsertItem(int32_t Index, int64_t Value) {
    Changing();
    if (FCount == FCapacity)
        Grow();
    if (Index < FCount)
        std::memmove(FList + Index + 1, FList + Index,
                     static_cast<size_t>(FCount - Index) * sizeof(TIntItem));
    FList[Index] = TIntItem{Value, nullptr};
    ++FCount;
    Changed();
}

void TIntList::Exchange(int32_t Index1, int32_t Index2) {
    const TIntItem Item = FList[Index1];
    FList[Index1] = FList[Index2];
    FList[Index2] = Item;
}

void TIntList::QuickSort(int32_t L, int32_t R, TIntListSortCompare SCompare) {
    if (SCompare == IntListCompareItems) {
        // Only the objects of equal values tell one ascending order from another. When every entry carries
        // the same object, entries of equal value are indistinguishable, the quicksort's order is the only
        // ascending one, and the standard library's sort reaches it with fewer comparisons.
        const TObject* Object = FList[L].FObject;
        if (std::all_of(FList + L, FList + R + 1,
                        [Object](const TIntItem& Item) { return Item.FObject == Object; }))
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
    int32_t Index;
    if (!FSorted) {
        Index = FCount;
    } else if (Find(Value, Index)) {
        switch (FDuplicates) {
        case dupIgnore:
            return Index;
        case dupError:
            Error(SDuplicateInteger, 0);
        case dupAccept:
            break;
        }
    }
    InsertItem(Index, Value);
    return Index;
}

int32_t TIntList::AddObject(int64_t Value, TObject* AObject) {
    const int32_t Index = Add(Value);
    PutObject(Index, AObject);
    return Index;
}

bool TIntList::Find(int64_t Value, int32_t& Index) const {
    bool Result = false;
    int32_t L = 0;
    int32_t H = FCount - 1;
    while (L <= H) {
        const int32_t I = Midpoint(L, H);
        if (FList[I].FInteger < Value) {
            L = I + 1;
        } else {
            H = I - 1;
            if (FList[I].FInteger == Value) {
                Result = true;
                if (FDuplicates != dupAccept)
                    L = I;
            }
        }
    }
    Index = L;
    return Result;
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
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TIntList::LoadFromStream(TStream* Stream) {
    Clear();
    uint8_t CountBytes[4];
    Stream->ReadBuffer(CountBytes, sizeof CountBytes);
    const auto Count = static_cast<int32_t>(static_cast<uint32_t>(CountBytes[0]) | CountBytes[1] << 8 |
                                            CountBytes[2] << 16 | static_cast<uint32_t>(CountBytes[3]) << 24);
    // The count is only a claim: nothing is reserved for it, and a value that does not arrive whole ends the
    // load, so a short or lying stream costs no more than the bytes it holds.
    uint8_t ValueBytes[8];
    for (int32_t I = 0; I < Count; ++I) {
        if (Stream->Read(ValueBytes, sizeof ValueBytes) != sizeof ValueBytes)
            throw EReadError();
        Add(DecodeInt64(ValueBytes));
    }
}

void TIntList::SaveToFile(const String& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TIntList::SaveToStream(TStream* Stream) const {
    uint8_t Bytes[8];
    EncodeInt64(Bytes, FCount);
    Stream->WriteBuffer(Bytes, 4);
    for (int32_t I = 0; I < FCount; ++I) {
        EncodeInt64(Bytes, FList[I].FInteger);
        Stream->WriteBuffer(Bytes, sizeof Bytes);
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
        std::memmove(FList + Index, FList + Index + 1,
                     static_cast<size_t>(FCount - Index) * sizeof(TIntItem));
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
        const TIntItem* Items = FList;
        const int32_t Count = FCount;
        int32_t I = 0;
        for (; I + 4 <= Count; I += 4)
            if ((Items[I].FInteger == Value) | (Items[I + 1].FInteger == Value) |
                (Items[I + 2].FInteger == Value) | (Items[I + 3].FInteger == Value))
                break;
        for (; I < Count; ++I)
            if (Items[I].FInteger == Value)
                return I;
        return -1;
    }
    int32_t Index;
    return Find(Value, Index) ? Index : -1;
}

void TIntList::PutObject(int32_t Index, TObject* AObject) {
    if (Index < 0 || Index >= FCount)
        Error(SListIndexError, Index);
    Changing();
    FList[Index].FObject = AObject;
    Changed();
}
