// The platform-free part of the streams: the exact transfers and the stream in memory.
#include "Streams.h"
#include <algorithm>
#include <cstring>

// The exact transfers make one call of the virtual Read or Write and raise when the count differs
// from the one asked for. The memory stream keeps its bytes in FData and its place in FPosition,
// which Read, Write and Seek share. FPosition may lie past the end: Read then returns 0, and Write
// first grows the vector.
void TStream::ReadBuffer(void* Buffer, int32_t Count) {
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError();
}

int64_t TStream::Size() {
    // Measuring moves the position to the end, so it is saved first and put back afterwards.
    const int64_t pos = Seek(0, soCurrent);
    const int64_t result = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return result;
}

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
    const auto size = int64_t(FData.size());
    if (Count <= 0 || FPosition >= size)
        return 0;
    const auto n = int32_t(std::min<int64_t>(Count, size - FPosition));
    std::memcpy(Buffer, FData.data() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
    if (Count <= 0)
        return 0;
    const int64_t end = FPosition + Count;
    // With 4 bytes held and the position at 6, writing 3 gives end = 9, and resize zeroes bytes 4
    // and 5.
    if (end > int64_t(FData.size()))
        FData.resize(size_t(end));
    std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
    FPosition = end;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const auto size = int64_t(FData.size());
    const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : size;
    // A position before the start is meaningless; past the end is allowed, as for a file.
    FPosition = std::max<int64_t>(0, base + Offset);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    NewSize = std::max<int64_t>(0, NewSize);
    FData.resize(size_t(NewSize));
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
}
