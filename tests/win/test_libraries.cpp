// Where the program's libraries come from: the system folder only, never beside the executable, where a
// downloads folder may hold a library under a system library's name. Two guards keep them there, and each is
// shown here alone: the start narrows the process's default directories, and the run-time functions ask the
// loader for the system folder themselves.
#include "AppFixture.h"
#include "DynCalls.h"
#include <string>
#include <vector>

namespace {
std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

class Libraries : public AppFixture {};

// After the program's start a plain load by name does not search the executable's folder, and neither does
// the system when it loads a library for the program.
TEST_F(Libraries, TheStartLeavesPlainLoadsToTheSystemFolder) {
    ASSERT_NE(::GetFileAttributesW((ExecutableFolder() + PLANTED_BESIDE).c_str()), INVALID_FILE_ATTRIBUTES)
        << "the library beside the executable is missing";
    HMODULE loaded = ::LoadLibraryW(PLANTED_BESIDE);
    EXPECT_EQ(loaded, nullptr) << "a plain load found the library beside the executable";
    if (loaded)
        ::FreeLibrary(loaded);
}

// The run-time functions ask for the system folder themselves, whatever the process's default directories
// are: a stand-in for the loader records what they ask.
TEST(LibrariesAtRunTime, AreAskedForFromTheSystemFolderOnly) {
    struct TCall {
        std::wstring Name;
        DWORD Flags;
    };
    static std::vector<TCall> calls;
    calls.clear();
    using TLoad = HMODULE(WINAPI*)(LPCWSTR, HANDLE, DWORD);
    TLoad recorder = [](LPCWSTR Name, HANDLE, DWORD Flags) -> HMODULE {
        calls.push_back({Name, Flags});
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    };
    // A library the process has not loaded, so that the function's first use loads it.
    auto& slot = dyn::Functions.DwmGetWindowAttribute;
    const auto saved = slot;
    slot = {L"kestrow_absent.dll", saved.Name};
    {
        dyn::TStandIn standIn(dyn::Functions.LoadLibraryExW, recorder);
        DWORD value = 0;
        EXPECT_EQ(dyn::DwmGetWindowAttribute(nullptr, 0, &value, sizeof value), E_NOTIMPL);
    }
    slot = saved;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Name, L"kestrow_absent.dll");
    EXPECT_EQ(calls[0].Flags, DWORD(LOAD_LIBRARY_SEARCH_SYSTEM32));
}
} // namespace
