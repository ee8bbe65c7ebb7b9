// libFuzzer target: TIntList::LoadFromStream over arbitrary bytes, in each of the list's modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "IntList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0 || Size > 1 << 20)
        return 0;
    // The first byte picks the mode, so one corpus reaches the sorted paths and the duplicates rules too.
    const uint8_t Mode = Data[0];
    TMemoryStream Stream;
    Stream.WriteBuffer(Data + 1, static_cast<int32_t>(Size - 1));
    Stream.SetPosition(0);

    TIntList List;
    List.SetSorted(Mode & 1);
    List.SetDuplicates(static_cast<TDuplicates>((Mode >> 1) % 3));
    int64_t Notified = 0;
    List.SetOnChange([&](TObject*) { ++Notified; });
    try {
        List.LoadFromStream(&Stream);
    } catch (const EReadError&) {
    } catch (const EStringListError&) {
    }

    // Whatever was loaded must hold up: ascending when sorted, and never more than the bytes could carry.
    const int32_t Count = List.Count();
    if (Count > 0 && static_cast<size_t>(Count) > (Size - 1 - 4) / 8)
        std::abort();
    for (int32_t I = 1; I < Count && List.Sorted(); ++I)
        if (List.Get(I - 1) > List.Get(I) ||
            (List.Duplicates() != dupAccept && List.Get(I - 1) == List.Get(I)))
            std::abort();
    if (Notified != Count)
        std::abort();

    // A list that loaded completely saves back to the very bytes it read.
    TMemoryStream Again;
    List.SaveToStream(&Again);
    if (!List.Sorted() && Count > 0 && Stream.Position() == 4 + int64_t{Count} * 8) {
        for (int64_t I = 4; I < Again.Size(); ++I)
            if (Again.Memory()[I] != Stream.Memory()[I])
                std::abort();
    }
    return 0;
}
