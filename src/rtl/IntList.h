// TIntList: a list of signed 64-bit integers, each entry carrying an object reference, optionally kept in
// ascending order, announcing its changes, sortable with a caller's comparison and storable as a byte stream.
#pragma once
#include "Classes.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

class TIntList;

// The entry record; the list hands out neither the record nor the object, but stores them in this layout.
struct TIntItem {
    int64_t FInteger;
    TObject* FObject;
};

// Negative when the entry at Index1 goes first, 0 when the two rank equal, positive when it goes after.
using TIntListSortCompare = int32_t (*)(TIntList* List, int32_t Index1, int32_t Index2);

// The signed 64-bit order: -1, 0 or 1. Sort uses it.
int32_t IntListCompareItems(TIntList* List, int32_t Index1, int32_t Index2);

// Set for the program's whole run; Add reads it when it rejects an equal value.
extern const wchar_t* const SDuplicateInteger;

class TIntList : public TPersistent {
  public:
    TIntList() = default;
    ~TIntList() override;
    // The array is owned; entries are not to be shared between two lists.
    TIntList(const TIntList&) = delete;
    TIntList& operator=(const TIntList&) = delete;

  protected:
    // Every change calls Changing before it touches the entries and Changed once it is done.
    virtual void Changed() {
        if (FUpdateCount == 0 && FOnChange)
            FOnChange(this);
    }
    virtual void Changing() {
        if (FUpdateCount == 0 && FOnChanging)
            FOnChanging(this);
    }

  public:
    // Unsorted: appends. Sorted: inserts in order, and for a value already present returns the existing
    // index (dupIgnore), inserts in front of the equal entries (dupAccept) or raises (dupError).
    int32_t Add(int64_t Value) {
        // Appending into spare room is the common case and is kept inline; it does what InsertItem at FCount
        // does, in the same order. A list with handlers to call takes the full path too: where the compiler
        // knows the list's type, the inline path is then free of calls and keeps the count in a register.
        if (FSorted || FCount == FCapacity || (FUpdateCount == 0 && (FOnChanging || FOnChange)))
            return AddGeneral(Value);
        const int32_t index = FCount;
        Changing();
        FList[index] = TIntItem{Value, nullptr};
        ++FCount;
        Changed();
        return index;
    }
    virtual int32_t AddObject(int64_t Value, TObject* AObject);
    // Bisection over entries that must already be ascending; Index is the position of an equal entry or,
    // failing one, the insertion point.
    virtual bool Find(int64_t Value, int32_t& Index) const;
    // Does nothing while Sorted is set: a sorted list is in order already.
    virtual void Sort();
    virtual void CustomSort(TIntListSortCompare Compare);
    virtual void LoadFromFile(const String& FileName);
    // Replaces the entries with the values of the stream format: a 32-bit count, then that many 64-bit
    // values, little-endian. Values are added one by one as they arrive, so a stream that ends early leaves
    // the complete values loaded and raises EReadError.
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToFile(const String& FileName);

    void SaveToStream(TStream* Stream) const;
    // Releases the array too, unless the list is already empty.
    void Clear();
    void Delete(int32_t Index);
    int64_t Get(int32_t Index) const;
    int32_t IndexOf(int64_t Value) const;
    void PutObject(int32_t Index, TObject* AObject);
    // The object attached to the entry (null when none); the same index check as Get.
    TObject* Objects(int32_t Index) const;
    int32_t Count() const { return FCount; }

    // Switching Sorted on does not sort: the entries must already be ascending (call Sort first, then set
    // it), because Find, Add and IndexOf rely on that order without checking it.
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value) { FSorted = Value; }
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    const TNotifyEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

    const wchar_t* ClassName() const override { return L"TIntList"; }

    // What every list asks of the system, in one place: its array's allocator, std::realloc. A test makes
    // memory run out through it.
    struct TMemoryCalls {
        void* (*Realloc)(void* Block, size_t Size) = std::realloc;
    };
    static const TMemoryCalls& MemoryCalls() { return FMemoryCalls; }
    static void SetMemoryCalls(const TMemoryCalls& Calls) { FMemoryCalls = Calls; }

  private:
    [[noreturn]] static void Error(const String& Msg, int32_t Data);
    // Add's full path: the search of sorted mode and growth; the inline part only appends into spare room.
    int32_t AddGeneral(int64_t Value);
    void Grow();
    // Takes 64 bits so that a capacity that would not fit 32 bits arrives here whole and is refused.
    void SetCapacity(int64_t NewCapacity);
    void InsertItem(int32_t Index, int64_t Value);
    void Exchange(int32_t Index1, int32_t Index2);
    void QuickSort(int32_t L, int32_t R, TIntListSortCompare SCompare);

    int32_t FUpdateCount = 0;
    TIntItem* FList = nullptr;
    int32_t FCount = 0;
    int32_t FCapacity = 0;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;

    static TMemoryCalls FMemoryCalls;
    // The tests read the capacity and the attached objects, which the list keeps to itself.
    friend struct TIntListTestAccess;
    friend int32_t IntListCompareItems(TIntList* List, int32_t Index1, int32_t Index2);
};
