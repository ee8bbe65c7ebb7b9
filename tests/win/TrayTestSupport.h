// Looking at the notification area and driving the tray menu from the outside, for the in-process tests of
// the tray and the help box.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// True when the shell holds the icon: it answers a modification of an unknown icon with a refusal.
inline bool IconInTray(HWND Owner, UINT Id) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = Owner;
    nid.uID = Id;
    return ::Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

// The visible popup menu windows of a process, outermost first.
inline std::vector<HWND> OpenMenuWindows(DWORD ProcessId = ::GetCurrentProcessId()) {
    struct Search {
        DWORD Pid;
        std::vector<HWND> Found;
    } search{ProcessId, {}};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[16] = {};
            DWORD pid = 0;
            ::GetWindowThreadProcessId(w, &pid);
            if (pid == s->Pid && ::IsWindowVisible(w) && ::GetClassNameW(w, cls, 16) &&
                std::wstring(cls) == L"#32768")
                s->Found.insert(s->Found.begin(), w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The captions of a native menu's items; a separator reads "-".
inline std::vector<std::wstring> MenuCaptions(HMENU Menu) {
    std::vector<std::wstring> captions;
    for (int i = 0, n = ::GetMenuItemCount(Menu); i < n; ++i) {
        wchar_t text[512] = {};
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STRING;
        mii.dwTypeData = text;
        mii.cch = 511;
        ::GetMenuItemInfoW(Menu, UINT(i), TRUE, &mii);
        captions.push_back(mii.fType & MFT_SEPARATOR ? L"-" : text);
    }
    return captions;
}

// Waits on a thread of its own for the popup menu that the test thread opens, records what it shows, runs
// Meanwhile (on its own thread, while the menu's loop runs on the test thread), then plays keys into the
// loop, each as the posted message a key press would bring.
class TMenuDriver {
  public:
    struct TKey {
        UINT Msg; // WM_CHAR for a mnemonic, WM_KEYDOWN for a virtual key
        WPARAM Code;
    };
    struct TSeen {
        bool Opened = false;
        RECT Rect{};
        std::vector<std::wstring> Items;
        std::vector<std::wstring> SubItems; // of the first item with a submenu
        std::vector<bool> SubChecked;       // their check marks
    };

    explicit TMenuDriver(std::vector<TKey> Keys, std::function<void()> Meanwhile = {})
        : FKeys(std::move(Keys)), FMeanwhile(std::move(Meanwhile)), FThread([this] { Run(); }) {}
    ~TMenuDriver() {
        FStop = true;
        FThread.join();
    }
    TSeen Seen() {
        std::lock_guard<std::mutex> lock(FMutex);
        return FSeen;
    }

  private:
    void Run() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<HWND> menus;
        while (!FStop && (menus = OpenMenuWindows()).empty() && std::chrono::steady_clock::now() < end)
            ::Sleep(10);
        if (menus.empty())
            return;
        HWND window = menus.front();
        TSeen seen;
        seen.Opened = true;
        ::GetWindowRect(window, &seen.Rect);
        DWORD_PTR menu = 0;
        ::SendMessageTimeoutW(window, MN_GETHMENU, 0, 0, SMTO_NORMAL, 2000, &menu);
        seen.Items = MenuCaptions(HMENU(menu));
        for (int i = 0, n = ::GetMenuItemCount(HMENU(menu)); i < n; ++i)
            if (HMENU sub = ::GetSubMenu(HMENU(menu), i)) {
                seen.SubItems = MenuCaptions(sub);
                for (int j = 0, m = ::GetMenuItemCount(sub); j < m; ++j)
                    seen.SubChecked.push_back((::GetMenuState(sub, UINT(j), MF_BYPOSITION) & MF_CHECKED) !=
                                              0);
                break;
            }
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FSeen = seen;
        }
        if (FMeanwhile)
            FMeanwhile();
        for (const TKey& key : FKeys) {
            ::PostMessageW(window, key.Msg, key.Code, 1);
            if (key.Msg == WM_KEYDOWN)
                ::PostMessageW(window, WM_KEYUP, key.Code, LPARAM(0xC0000001));
            // Opening a submenu takes a pass of the menu loop; later keys belong to it.
            ::Sleep(60);
        }
        // A menu still open after its keys (one that a fault opened over it, say) would hold the test thread
        // for good: it is cancelled, so that the test fails instead of hanging.
        for (int i = 0; i < 100 && !(menus = OpenMenuWindows()).empty(); ++i) {
            if (i >= 40)
                for (HWND open : menus)
                    ::PostMessageW(open, WM_KEYDOWN, VK_ESCAPE, 1);
            ::Sleep(50);
        }
    }

    std::vector<TKey> FKeys;
    std::function<void()> FMeanwhile;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    TSeen FSeen;
    std::thread FThread;
};
