// Copies of the program and the rights of other windows' programs.
#include "Processes.h"
#include "DebugTrace.h"
#include "DynCalls.h"
#include "Handles.h"
#include <algorithm>
#include <optional>

namespace {
// The integrity level of a process's token (the last subauthority of its label: 0x2000 medium, 0x3000 high);
// nothing when the process or its token cannot be read.
std::optional<DWORD> IntegrityLevel(HANDLE Process) {
    HANDLE token = nullptr;
    if (!Process || !dyn::OpenProcessToken(Process, TOKEN_QUERY, &token))
        return std::nullopt;
    const TUniqueKernelHandle owned(token);
    alignas(TOKEN_MANDATORY_LABEL) BYTE buffer[64] = {};
    DWORD size = 0;
    if (!dyn::GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size))
        return std::nullopt;
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    if (!::IsValidSid(sid) || *::GetSidSubAuthorityCount(sid) == 0)
        return std::nullopt;
    return *::GetSidSubAuthority(sid, DWORD(*::GetSidSubAuthorityCount(sid) - 1));
}
// The low 32 bits of a process's start time in milliseconds: with the process id, enough to tell a copy of
// the program from a later process that reuses its id.
uint32_t StartMilliseconds(FILETIME Created) {
    return uint32_t((uint64_t(Created.dwHighDateTime) << 32 | Created.dwLowDateTime) / 10000);
}
// Calls Each with every copy that runs now, this one included, each with its two low bits clear (as a pin
// mark names it). Allocates nothing, so the see-through unit's thread may ask.
template <class F> void ForEachRunningCopy(F Each) {
    // Message-only windows are found only this way; FindWindowExW searches every process's. A window names
    // only a copy of the process it belongs to.
    for (HWND wnd = nullptr;
         (wnd = ::FindWindowExW(HWND_MESSAGE, wnd, Processes::CopyWindowClass, nullptr));) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(wnd, &owner);
        const auto announced = reinterpret_cast<uint64_t>(::GetPropW(wnd, Processes::RunningCopyProperty));
        if (announced != 0 && owner != 0 && Marks::ProcessOf(announced) == owner)
            Each(Marks::MarkedCopy(announced));
    }
}
} // namespace

namespace Processes {
uint64_t ThisProgramCopy() {
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Marks::CopyOf(::GetCurrentProcessId(), StartMilliseconds(created));
}

TCopyBeacon::TCopyBeacon(uint64_t Copy) {
    FWindow.reset(CreateMessageWindow(CopyWindowClass, this));
    if (!FWindow ||
        !::SetPropW(FWindow.get(), RunningCopyProperty, reinterpret_cast<HANDLE>(Marks::MarkedCopy(Copy))))
        DebugTrace(L"this copy cannot tell others it runs: they may take up its pins");
}

std::vector<uint64_t> RunningCopies() {
    std::vector<uint64_t> copies;
    ForEachRunningCopy([&copies](uint64_t Copy) { copies.push_back(Copy); });
    return copies;
}

bool ProgramCopyRuns(uint64_t Copy) {
    if (Marks::ProcessOf(Copy) == 0)
        return false;
    bool runs = false;
    ForEachRunningCopy([Copy, &runs](uint64_t Running) { runs = runs || Marks::SameCopy(Running, Copy); });
    return runs;
}

bool IsElevatedAboveUs(TWindowHandle Window) {
    DWORD processId = 0;
    if (!::GetWindowThreadProcessId(WndFromHandle(Window), &processId) ||
        processId == ::GetCurrentProcessId())
        return false;
    const TUniqueKernelHandle process(dyn::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    const std::optional<DWORD> theirs = IntegrityLevel(process.get());
    const std::optional<DWORD> ours = theirs ? IntegrityLevel(::GetCurrentProcess()) : std::nullopt;
    return theirs && ours && *theirs > *ours;
}
} // namespace Processes
