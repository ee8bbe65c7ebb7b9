// What the TIntList tests share: a view of the list's private state and a recorder of its notifications.
#pragma once
#include "IntList.h"
#include <cstdint>
#include <string>
#include <vector>

// Reads what the list keeps to itself (capacity, attached objects).
struct TIntListTestAccess {
    static int32_t Capacity(const TIntList& List) { return List.FCapacity; }
    static TObject* Object(const TIntList& List, int32_t Index) { return List.FList[Index].FObject; }
    static void SetCapacity(TIntList& List, int64_t NewCapacity) { List.SetCapacity(NewCapacity); }
};

// While alive, every allocation of every list fails, as when memory is exhausted.
class TFailingAllocation {
  public:
    TFailingAllocation() : FOld(TIntList::MemoryCalls()) { TIntList::SetMemoryCalls({&Fail}); }
    ~TFailingAllocation() { TIntList::SetMemoryCalls(FOld); }
    static int Calls;

  private:
    static void* Fail(void*, size_t) {
        ++Calls;
        return nullptr;
    }
    TIntList::TMemoryCalls FOld;
};
inline int TFailingAllocation::Calls = 0;

// Records each notification as "<n" (Changing) or ">n" (Changed), n being the count the callback saw, so a
// test checks the number, the order and the bracket around the change in one comparison.
struct TNotifyLog {
    std::string Text;

    explicit TNotifyLog(TIntList& List) {
        List.SetOnChanging([this, &List](TObject* Sender) { Note('<', List, Sender); });
        List.SetOnChange([this, &List](TObject* Sender) { Note('>', List, Sender); });
    }

  private:
    void Note(char Kind, TIntList& List, TObject* Sender) {
        Text += Kind;
        Text += Sender == &List ? std::to_string(List.Count()) : "?";
    }
};

inline std::vector<int64_t> Values(const TIntList& List) {
    std::vector<int64_t> result;
    result.reserve(size_t(List.Count()));
    for (int32_t i = 0; i < List.Count(); ++i)
        result.push_back(List.Get(i));
    return result;
}

inline void AddAll(TIntList& List, const std::vector<int64_t>& Items) {
    for (int64_t v : Items)
        List.Add(v);
}
