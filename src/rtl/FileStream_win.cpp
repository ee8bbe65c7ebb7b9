// The file stream on Windows: CreateFileW, whose share modes give the open modes their meaning.
#include "Streams.h"

#include <windows.h>

namespace {

HANDLE AsHandle(intptr_t H) {
    return reinterpret_cast<HANDLE>(H);
}

String SysErrorMessage(DWORD Error) {
    wchar_t* Text = nullptr;
    const DWORD Len = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, Error, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
    String Result = Len != 0 ? String(Text, Len) : String();
    LocalFree(Text);
    // The system's texts end in a line break, which would split the message box's line.
    while (!Result.empty() && (Result.back() == L'\r' || Result.back() == L'\n' || Result.back() == L' '))
        Result.pop_back();
    if (Result.empty())
        Result = Format(L"System error %d", {static_cast<int64_t>(Error)});
    return Result;
}

DWORD ShareFor(uint16_t Share) {
    switch (Share) {
    case fmShareDenyWrite:
        return FILE_SHARE_READ;
    case fmShareDenyRead:
        return FILE_SHARE_WRITE;
    case fmShareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: // exclusive and the compatibility value, which Win32 no longer has
        return 0;
    }
}

} // namespace

String ExpandFileName(const String& FileName) {
    wchar_t Small[MAX_PATH];
    DWORD Len = GetFullPathNameW(FileName.c_str(), MAX_PATH, Small, nullptr);
    if (Len == 0)
        return FileName;
    if (Len < MAX_PATH)
        return String(Small, Len);
    String Result(Len, L'\0');
    Len = GetFullPathNameW(FileName.c_str(), static_cast<DWORD>(Result.size()), Result.data(), nullptr);
    Result.resize(Len < Result.size() ? Len : 0);
    return Result.empty() ? FileName : Result;
}

TFileStream::TFileStream(const String& FileName, uint16_t Mode) : FFileName(FileName), FHandle(0) {
    HANDLE H;
    if (Mode == fmCreate) {
        H = CreateFileW(FileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H == INVALID_HANDLE_VALUE) {
            const DWORD Error = GetLastError();
            throw EFCreateError(ExpandFileName(FileName), SysErrorMessage(Error));
        }
    } else {
        static constexpr DWORD Access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, 0};
        H = CreateFileW(FileName.c_str(), Access[Mode & 0x03], ShareFor(Mode & 0xF0), nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H == INVALID_HANDLE_VALUE) {
            const DWORD Error = GetLastError();
            throw EFOpenError(ExpandFileName(FileName), SysErrorMessage(Error));
        }
    }
    FHandle = reinterpret_cast<intptr_t>(H);
}

TFileStream::~TFileStream() {
    CloseHandle(AsHandle(FHandle));
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
    DWORD Done = 0;
    if (Count <= 0 || !ReadFile(AsHandle(FHandle), Buffer, static_cast<DWORD>(Count), &Done, nullptr))
        return 0;
    return static_cast<int32_t>(Done);
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
    DWORD Done = 0;
    if (Count <= 0 || !WriteFile(AsHandle(FHandle), Buffer, static_cast<DWORD>(Count), &Done, nullptr))
        return 0;
    return static_cast<int32_t>(Done);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    static constexpr DWORD Method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER Distance, Result;
    Distance.QuadPart = Offset;
    if (!SetFilePointerEx(AsHandle(FHandle), Distance, &Result, Method[Origin]))
        return -1;
    return Result.QuadPart;
}

void TFileStream::SetSize(int64_t NewSize) {
    const int64_t Pos = Position();
    if (Seek(NewSize, soBeginning) != NewSize || !SetEndOfFile(AsHandle(FHandle)))
        throw EWriteError();
    SetPosition(Pos < NewSize ? Pos : NewSize);
}
