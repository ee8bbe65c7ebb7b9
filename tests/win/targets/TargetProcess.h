// Runs the target-window program as another process and finds its windows by title, for the tests of pinning,
// bringing to the front and closing; the band is read from outside, as any other program would see it.
#pragma once
#include "Band.h"
#include "Launch.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class TTargetProcess {
  public:
    // Specs as the program takes them: a title, optionally after "min:", "max:", "stubborn:" or "topmost:".
    explicit TTargetProcess(const std::vector<std::wstring>& Specs) {
        for (const std::wstring& spec : Specs)
            FTitles.push_back(spec.substr(spec.find(L':') == std::wstring::npos ? 0 : spec.find(L':') + 1));
        FProcess = TProcess::Start(TARGETWIN_EXE, Specs);
        if (!FProcess) {
            ADD_FAILURE() << "cannot start the target program, error " << ::GetLastError();
            return;
        }
        DWORD start = ::GetTickCount();
        while (!AllShown() && ::GetTickCount() - start < 5000)
            ::Sleep(20);
        EXPECT_TRUE(AllShown()) << "the target windows did not appear";
    }
    ~TTargetProcess() { FProcess.Terminate(0, 5000); }

    static HWND Find(const std::wstring& Title) { return ::FindWindowW(L"KestrowTarget", Title.c_str()); }
    HWND Window(size_t Index) const { return Find(FTitles.at(Index)); }
    DWORD Id() const { return FProcess.Id(); }

  private:
    bool AllShown() const {
        for (const std::wstring& title : FTitles)
            if (!::IsWindowVisible(Find(title)))
                return false;
        return true;
    }
    std::vector<std::wstring> FTitles;
    TProcess FProcess;
};
