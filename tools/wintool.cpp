// Finds a top-level window by the start of its title, for the scripts that drive the program under Wine.
//   wintool wait <title-prefix> <timeout-ms>  prints its outer rectangle "x y w h" in screen coordinates
//   wintool close <title-prefix>              posts WM_CLOSE to it
//   wintool minimize <title-prefix>           posts the system menu's minimise command to it
// Exit code 0 when the window was found, 1 when not, 2 on bad arguments.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct TFindWindow {
    const wchar_t* Prefix;
    HWND Found;
};

BOOL CALLBACK FindByPrefix(HWND h, LPARAM param) {
    auto* find = reinterpret_cast<TFindWindow*>(param);
    wchar_t title[512];
    if (!IsWindowVisible(h) || GetWindowTextW(h, title, 512) == 0)
        return TRUE;
    if (std::wcsncmp(title, find->Prefix, std::wcslen(find->Prefix)) != 0)
        return TRUE;
    find->Found = h;
    return FALSE;
}

HWND FindWindowByPrefix(const wchar_t* prefix) {
    TFindWindow find{prefix, nullptr};
    EnumWindows(FindByPrefix, reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

// The C runtime's wide output drops characters outside the console code page; the scripts read UTF-8.
void PrintUtf8(FILE* out, const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), n, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fflush(out);
}

int Wait(const wchar_t* prefix, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (HWND h = FindWindowByPrefix(prefix)) {
            RECT r;
            GetWindowRect(h, &r);
            PrintUtf8(stdout, std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
                                  std::to_wstring(r.right - r.left) + L" " +
                                  std::to_wstring(r.bottom - r.top) + L"\n");
            return 0;
        }
        if (GetTickCount64() >= deadline)
            break;
        Sleep(50);
    }
    PrintUtf8(stderr, L"wintool: no visible window titled \"" + std::wstring(prefix) + L"…\"\n");
    return 1;
}

int Post(const wchar_t* prefix, UINT msg, WPARAM wParam) {
    HWND h = FindWindowByPrefix(prefix);
    if (!h) {
        PrintUtf8(stderr, L"wintool: no visible window titled \"" + std::wstring(prefix) + L"…\"\n");
        return 1;
    }
    PostMessageW(h, msg, wParam, 0);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Plain "\n": the scripts split the output with the shell, which would keep a carriage return.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc == 4 && std::wcscmp(argv[1], L"wait") == 0)
        return Wait(argv[2], DWORD(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0)
        return Post(argv[2], WM_CLOSE, 0);
    if (argc == 3 && std::wcscmp(argv[1], L"minimize") == 0)
        return Post(argv[2], WM_SYSCOMMAND, SC_MINIMIZE);
    PrintUtf8(stderr,
              L"usage: wintool wait <title-prefix> <timeout-ms> | wintool close|minimize <title-prefix>\n");
    return 2;
}
