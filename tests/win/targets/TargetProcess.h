// Runs the target-window program as another process and finds its windows by title, for the tests of pinning,
// bringing to the front and closing; the band is read from outside, as any other program would see it.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class TTargetProcess {
  public:
    // Specs as the program takes them: a title, optionally after "min:", "max:", "stubborn:" or "topmost:".
    explicit TTargetProcess(const std::vector<std::wstring>& Specs) {
        std::wstring commandLine = L"\"" TARGETWIN_EXE L"\"";
        for (const std::wstring& spec : Specs) {
            commandLine += L" \"" + spec + L"\"";
            FTitles.push_back(spec.substr(spec.find(L':') == std::wstring::npos ? 0 : spec.find(L':') + 1));
        }
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                              &FInfo)) {
            ADD_FAILURE() << "cannot start the target program, error " << ::GetLastError();
            return;
        }
        DWORD start = ::GetTickCount();
        while (!AllShown() && ::GetTickCount() - start < 5000)
            ::Sleep(20);
        EXPECT_TRUE(AllShown()) << "the target windows did not appear";
    }
    ~TTargetProcess() {
        if (FInfo.hProcess) {
            ::TerminateProcess(FInfo.hProcess, 0);
            ::WaitForSingleObject(FInfo.hProcess, 5000);
            ::CloseHandle(FInfo.hProcess);
            ::CloseHandle(FInfo.hThread);
        }
    }
    TTargetProcess(const TTargetProcess&) = delete;
    TTargetProcess& operator=(const TTargetProcess&) = delete;

    static HWND Find(const std::wstring& Title) { return ::FindWindowW(L"KestrowTarget", Title.c_str()); }
    HWND Window(size_t Index) const { return Find(FTitles.at(Index)); }
    DWORD Id() const { return FInfo.dwProcessId; }

  private:
    bool AllShown() const {
        for (const std::wstring& title : FTitles)
            if (!::IsWindowVisible(Find(title)))
                return false;
        return true;
    }
    std::vector<std::wstring> FTitles;
    PROCESS_INFORMATION FInfo{};
};

// The band as seen from outside the window's process.
inline bool InTopmostBand(HWND Wnd) {
    return (::GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}
