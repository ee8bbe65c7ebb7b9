// libFuzzer target: TIntList::LoadFromStream over arbitrary bytes, in each of the list's modes.
#include "IntList.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0 || Size > 1 << 20)
        return 0;
    // The first byte picks the mode, so one corpus reaches the sorted paths and the duplicates rules too.
    const uint8_t mode = Data[0];
    TMemoryStream stream;
    stream.WriteBuffer(Data + 1, int32_t(Size - 1));
    stream.SetPosition(0);

    TIntList list;
    list.SetSorted(mode & 1);
    list.SetDuplicates(TDuplicates((mode >> 1) % 3));
    int64_t notified = 0;
    list.SetOnChange([&](TObject*) { ++notified; });
    try {
        list.LoadFromStream(&stream);
    } catch (const EReadError&) {
    } catch (const EStringListError&) {
    }

    // Whatever was loaded must hold up: ascending when sorted, and never more than the bytes could carry.
    const int32_t count = list.Count();
    if (count > 0 && size_t(count) > (Size - 1 - 4) / 8)
        std::abort();
    for (int32_t i = 1; i < count && list.Sorted(); ++i)
        if (list.Get(i - 1) > list.Get(i) ||
            (list.Duplicates() != dupAccept && list.Get(i - 1) == list.Get(i)))
            std::abort();
    if (notified != count)
        std::abort();

    // A list that loaded completely saves back to the very bytes it read.
    TMemoryStream again;
    list.SaveToStream(&again);
    if (!list.Sorted() && count > 0 && stream.Position() == 4 + int64_t{count} * 8) {
        for (int64_t i = 4; i < again.Size(); ++i)
            if (again.Memory()[i] != stream.Memory()[i])
                std::abort();
    }
    return 0;
}
