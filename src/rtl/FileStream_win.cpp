// The file stream on Windows: CreateFileW, whose share modes give the open modes their meaning.
#include "Streams.h"
#include <windows.h>

namespace {

HANDLE AsHandle(intptr_t H) {
    return reinterpret_cast<HANDLE>(H);
}

String SysErrorMessage(DWORD Error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the variable,
    // hence the cast. The block must go back through LocalFree once copied; if the call fails,
    // text stays null, which LocalFree accepts.
    const DWORD len = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, Error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    String result = len != 0 ? String(text, len) : String();
    LocalFree(text);
    // The system's texts end in a line break, which would split the message box's line.
    while (!result.empty() && (result.back() == L'\r' || result.back() == L'\n' || result.back() == L' '))
        result.pop_back();
    if (result.empty())
        result = Format(L"System error %d", {int64_t(Error)});
    return result;
}

// Win32 share flags name what other openers may still do, so each deny mode maps to the access it
// leaves over.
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
    wchar_t small[MAX_PATH];
    DWORD len = GetFullPathNameW(FileName.c_str(), MAX_PATH, small, nullptr);
    if (len == 0)
        return FileName;
    if (len < MAX_PATH)
        return String(small, len);
    // A buffer that is too small makes the call return the size needed, terminating zero included;
    // success returns the length without it. A 300-character path gives 301 first, then 300, and
    // the resize drops the spare character. If the second result no longer fits, the name is
    // returned as given.
    String result(len, L'\0');
    len = GetFullPathNameW(FileName.c_str(), DWORD(result.size()), result.data(), nullptr);
    result.resize(len < result.size() ? len : 0);
    return result.empty() ? FileName : result;
}

TFileStream::TFileStream(const String& FileName, uint16_t Mode) : FFileName(FileName), FHandle(0) {
    HANDLE h;
    if (Mode == fmCreate) {
        h = CreateFileW(FileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // Taken before ExpandFileName runs, since its own system calls can replace the
            // thread's last error.
            const DWORD error = GetLastError();
            throw EFCreateError(ExpandFileName(FileName), SysErrorMessage(error));
        }
    } else {
        // Indexed by the low two bits of Mode, so the fourth entry keeps the value 3 inside the
        // table.
        static constexpr DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, 0};
        h = CreateFileW(FileName.c_str(), access[Mode & 0x03], ShareFor(Mode & 0xF0), nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            throw EFOpenError(ExpandFileName(FileName), SysErrorMessage(error));
        }
    }
    // Reached only with a valid handle: a throw above leaves the object unconstructed, and its
    // destructor does not run.
    FHandle = reinterpret_cast<intptr_t>(h);
}

TFileStream::~TFileStream() {
    CloseHandle(AsHandle(FHandle));
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
    DWORD done = 0;
    // Count is tested before the cast, which would turn -1 into 4294967295. A failed read returns
    // 0, just as the end of the file does.
    if (Count <= 0 || !ReadFile(AsHandle(FHandle), Buffer, DWORD(Count), &done, nullptr))
        return 0;
    return int32_t(done);
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
    DWORD done = 0;
    if (Count <= 0 || !WriteFile(AsHandle(FHandle), Buffer, DWORD(Count), &done, nullptr))
        return 0;
    return int32_t(done);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    static constexpr DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER distance, result;
    distance.QuadPart = Offset;
    if (!SetFilePointerEx(AsHandle(FHandle), distance, &result, method[Origin]))
        return -1;
    return result.QuadPart;
}

void TFileStream::SetSize(int64_t NewSize) {
    // SetEndOfFile cuts or extends at the current position, so the position is moved there and
    // then put back, limited to the new end: from 100, a new size of 40 leaves it at 40.
    const int64_t pos = Position();
    if (Seek(NewSize, soBeginning) != NewSize || !SetEndOfFile(AsHandle(FHandle)))
        throw EWriteError();
    SetPosition(pos < NewSize ? pos : NewSize);
}
