// The platform-free part of the streams: the exact transfers and the stream in memory.
#include "Streams.h"

#include <algorithm>
#include <cstring>

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError();
}

int64_t TStream::Size() {
    const int64_t Pos = Seek(0, soCurrent);
    const int64_t Result = Seek(0, soEnd);
    Seek(Pos, soBeginning);
    return Result;
}

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
    const auto Size = static_cast<int64_t>(FData.size());
    if (Count <= 0 || FPosition >= Size)
        return 0;
    const auto N = static_cast<int32_t>(std::min<int64_t>(Count, Size - FPosition));
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
    if (Count <= 0)
        return 0;
    const int64_t End = FPosition + Count;
    if (End > static_cast<int64_t>(FData.size()))
        FData.resize(static_cast<size_t>(End));
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = End;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const auto Size = static_cast<int64_t>(FData.size());
    const int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size;
    // A position before the start is meaningless; past the end is allowed, as for a file.
    FPosition = std::max<int64_t>(0, Base + Offset);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    NewSize = std::max<int64_t>(0, NewSize);
    FData.resize(static_cast<size_t>(NewSize));
    FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
}
