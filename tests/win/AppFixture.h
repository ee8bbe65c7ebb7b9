// A real main window inside the test process: the application object, AppForm created from its layout, and
// helpers to pump messages and to answer the message boxes the program opens.
#pragma once
#include "FormApp.h"
#include "myctrls.h"
#include "ProcessHelpers.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Dispatches this thread's messages for about the given time (at least one pass).
inline void PumpMessages(int Milliseconds = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (Milliseconds > 0)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (std::chrono::steady_clock::now() < end);
}

// Pumps messages until the condition holds or the time runs out; returns the condition.
inline bool PumpUntil(const std::function<bool()>& Condition, int TimeoutMs = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpMessages(10);
    }
    return true;
}

// Watches, from another thread, for message boxes (dialog class #32770) with the given title; records each
// box's text and owner, then dismisses it with OK. Modal boxes run their own loop on the test thread
// meanwhile.
class TBoxWatcher {
  public:
    struct TBox {
        std::wstring Text;
        HWND Owner;
        HWND Box;
        HICON Icon;     // the icon the box shows
        bool HasCancel; // a second button besides OK
    };
    explicit TBoxWatcher(std::wstring Title, int DismissAfterMs = 0)
        : FTitle(std::move(Title)), FDismissAfterMs(DismissAfterMs), FThread([this] { Run(); }) {}
    ~TBoxWatcher() {
        FStop = true;
        FThread.join();
    }
    std::vector<TBox> Boxes() {
        std::lock_guard<std::mutex> lock(FMutex);
        return FBoxes;
    }

  private:
    // The icon static's id differs between Windows and Wine: look for the static that shows an icon.
    static HICON BoxIcon(HWND Box) {
        for (HWND child = ::GetWindow(Box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                return reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        return nullptr;
    }
    void Run() {
        std::vector<HWND> seen;
        while (!FStop) {
            HWND box = nullptr;
            while ((box = ::FindWindowExW(nullptr, box, L"#32770", FTitle.c_str())) != nullptr) {
                if (std::find(seen.begin(), seen.end(), box) != seen.end())
                    continue;
                seen.push_back(box);
                wchar_t text[4096] = {};
                ::GetDlgItemTextW(box, 0xFFFF, text, 4096);
                {
                    std::lock_guard<std::mutex> lock(FMutex);
                    HICON icon = BoxIcon(box);
                    FBoxes.push_back(
                        {text, ::GetWindow(box, GW_OWNER), box, icon,
                         ::GetDlgItem(box, IDCANCEL) != nullptr || ::GetDlgItem(box, IDNO) != nullptr});
                }
                if (FDismissAfterMs >= 0) {
                    ::Sleep(DWORD(FDismissAfterMs));
                    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                }
            }
            ::Sleep(20);
        }
    }
    std::wstring FTitle;
    int FDismissAfterMs;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::vector<TBox> FBoxes;
    std::thread FThread;
};

// Runs what choosing the menu item runs: its event, bound by the form's layout.
inline void Choose(TMenuItem* Item) {
    Item->OnClick(Item);
}

// Appends a line for the window to the main window's list, with an entry as the refresh makes one.
inline int AddWindowLine(const std::wstring& Text, HWND Wnd) {
    auto entry = std::make_unique<TListBoxItem>();
    entry->SetWindowHandle(HandleFromWnd(Wnd));
    return AppForm->lbxProces->AddObject(Text, std::move(entry));
}

// The line of the main window's list that shows the window; -1 when none does. Lines without an entry are
// passed over.
inline int LineOf(HWND Wnd) {
    for (int i = 0; i < AppForm->lbxProces->Count(); ++i)
        if (auto* entry = CheckedCast<TListBoxItem>(AppForm->lbxProces->Object(i));
            entry && entry->WindowHandle() == HandleFromWnd(Wnd))
            return i;
    return -1;
}

// The registry's answer for the window, as the captions and the marks read it.
inline bool Pinned(HWND Wnd) {
    return AppForm->IsTopmost(HandleFromWnd(Wnd));
}

// The registry's entries as it holds them, in the order they were pinned, whoever the handles now belong to.
inline std::vector<int64_t> Registry() {
    std::vector<int64_t> entries;
    for (int32_t i = 0; i < AppForm->TopmostList().Count(); ++i)
        entries.push_back(AppForm->TopmostList().Get(i));
    return entries;
}
// The entry the registry keeps for the window: its 32-bit handle, zero-extended.
inline int64_t Entry(HWND Wnd) {
    return HandleToInt64(HandleFromWnd(Wnd));
}
// Times the registry holds the window.
inline int TimesInRegistry(HWND Wnd) {
    return int(std::ranges::count(Registry(), Entry(Wnd)));
}

// The form's window list with some of its calls of the system replaced: Change edits a copy of the calls it
// has.
inline void ChangeListCalls(const std::function<void(TWindowList::TWindowCalls& Calls)>& Change) {
    TWindowList::TWindowCalls calls = AppForm->WindowList().WindowCalls();
    Change(calls);
    AppForm->WindowList().SetWindowCalls(std::move(calls));
}

// Runs every message through the program's own loop (which tells a control's tooltip of the mouse) until the
// condition holds or the time is up; false when it never held.
inline bool LoopUntil(const std::function<bool()>& Condition, int TimeoutMs = 3000) {
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
         std::chrono::steady_clock::now() < end;
         ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT)) {
        Application->ProcessMessages();
        if (Condition())
            return true;
    }
    return false;
}

// The form's keeper with some of its calls of the system replaced: Change edits a copy of the calls it has.
inline void ChangeKeeperCalls(const std::function<void(TPinKeeper::TWindowCalls& Calls)>& Change) {
    TPinKeeper::TWindowCalls calls = AppForm->Pins().WindowCalls();
    Change(calls);
    AppForm->Pins().SetWindowCalls(std::move(calls));
}

// The form's keeper refuses every pin at once as Windows refuses one for a window of a program with higher
// rights (ERROR_ACCESS_DENIED); unpins go through.
inline void RefusePinsAsForAnAdministratorsWindow() {
    ChangeKeeperCalls([](TPinKeeper::TWindowCalls& Calls) {
        Calls.RequestBand = [](TWindowHandle, bool Topmost, bool) {
            if (!Topmost)
                return true;
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        };
    });
}

// The tray notice that opens the icon's menu, as the shell sends it for a right-click: WM_CONTEXTMENU where
// the icon speaks version 4 (the WM_RBUTTONUP before it opens nothing there), the button's release elsewhere.
inline UINT TrayMenuNotice() {
    return AppForm->trayIcon->Version4() ? WM_CONTEXTMENU : WM_RBUTTONUP;
}

// The words of the refusal's balloon, as its tooltip holds them.
inline std::wstring RefusalText() {
    wchar_t text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = AppForm->Handle();
    tool.lpszText = text;
    ::SendMessageW(AppForm->RefusalHint()->Handle(), TTM_GETTEXTW, std::size(text),
                   reinterpret_cast<LPARAM>(&tool));
    return text;
}

inline TListBox& List() {
    return *AppForm->lbxProces;
}

// Selects the line as a user's click does: the selection moves, then the list box tells the form.
inline void ClickLine(int Line) {
    ClickListLine(AppForm->Handle(), List().Handle(), Line);
}

// Moves the selection to the window's line without telling the form, as a keyboard search or another program
// may; with no line for the window the selection goes.
inline void SelectLineOf(HWND Wnd) {
    List().SetItemIndex(LineOf(Wnd));
}

// A press sent through the button's window procedure, where a real click arrives.
inline void Click(TButton* Button) {
    ::SendMessageW(Button->Handle(), BM_CLICK, 0, 0);
}

// The list's menu as it opens for the selected line, read without showing it.
inline void OpenListMenu() {
    AppForm->pmeuItems->OnPopup(AppForm->pmeuItems);
}

inline void PressPinButton() {
    Click(AppForm->btnTopmost);
}

// Pin or Unpin: what the button offers for the selected line.
inline String PinButtonCaption() {
    return AppForm->btnTopmost->Caption();
}

// Creates the application object and the main window as the program does, without running the loop.
class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        FApplication = std::make_unique<TApplication>();
        Application->Initialize();
        Application->Title = KestrowTitle;
        Application->CreateForm(AppForm);
    }
    void TearDown() override {
        // Closing runs the close handler, which gives the hot key and its atom back for the next test.
        if (AppForm && AppForm->Handle() && !Application->Terminated())
            AppForm->Close();
        FApplication.reset();
        AppForm = nullptr;
        PumpMessages();
    }
    // Shows the main window as the loop's start does.
    void ShowMainForm() {
        AppForm->Show();
        PumpMessages(50);
    }
    std::unique_ptr<TApplication> FApplication;
};
