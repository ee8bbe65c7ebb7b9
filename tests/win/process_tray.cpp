// The real program in the notification area, driven from outside as the shell and a user would: minimised it
// leaves the taskbar for the tray with its icon's small image, a double click brings it back, and "退出(&X)"
// in the tray menu ends it.
#include "PrivateMessages.h"
#include "ProcessHelpers.h"
#include "TrayTestSupport.h"
#include <algorithm>
#include <cstdio>

namespace {
const UINT TrayIconId = 1;

HWND TrayWindowOf(DWORD ProcessId) {
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, L"KestrowTrayWindow", nullptr)) != nullptr;) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ProcessId)
            return w;
    }
    return nullptr;
}
} // namespace

TEST(ProgramTray, MinimiseReopenAndExitFromTheTrayMenu) {
    TChildProcess program(KESTROW_EXE);
    HWND main = WaitForMainWindow(program);
    ASSERT_NE(main, nullptr);
    // The icon's window is made when the icon first shows.
    HWND tray = nullptr;
    ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(WaitFor([&] {
        return (tray = TrayWindowOf(program.Id())) && IconInTray(tray, TrayIconId) &&
               !::IsWindowVisible(main);
    }));
    ASSERT_NE(tray, nullptr);

    // The shell reports a double click as the mouse message in the low word of the callback.
    ::PostMessageW(tray, msg::TrayCallback, TrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) && !::IsIconic(main); }));
    EXPECT_TRUE(WaitFor([&] { return !IconInTray(tray, TrayIconId); }));

    ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return IconInTray(tray, TrayIconId); }));
    // A right-click: the program speaks version 4 where the shell does, and then opens its menu on the
    // WM_CONTEXTMENU that follows; elsewhere on the button's release. Each opens it once.
    POINT pointer{};
    ::GetCursorPos(&pointer);
    ::PostMessageW(tray, msg::TrayCallback, MAKEWPARAM(pointer.x, pointer.y),
                   MAKELPARAM(WM_RBUTTONUP, TrayIconId));
    ::PostMessageW(tray, msg::TrayCallback, MAKEWPARAM(pointer.x, pointer.y),
                   MAKELPARAM(WM_CONTEXTMENU, TrayIconId));
    std::vector<HWND> menus;
    ASSERT_TRUE(WaitFor([&] { return !(menus = OpenMenuWindows(program.Id())).empty(); }));
    ::PostMessageW(menus.front(), WM_CHAR, L'x', 1);
    EXPECT_EQ(program.Wait(10000), 0u) << "exit without a question, code 0";
    EXPECT_FALSE(IconInTray(tray, TrayIconId)) << "the icon leaves with the program";
}

namespace {
// What the screen shows in the rectangle, 32 bits per pixel, top row first.
std::vector<uint32_t> ScreenPixels(const RECT& R) {
    const int w = R.right - R.left, h = R.bottom - R.top;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, dib);
    ::BitBlt(memory, 0, 0, w, h, screen, R.left, R.top, SRCCOPY);
    ::GdiFlush();
    std::copy_n(static_cast<uint32_t*>(bits), pixels.size(), pixels.begin());
    ::SelectObject(memory, old);
    ::DeleteObject(dib);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// The image of the program's icon at the given size, 32 bits with alpha, top row first.
std::vector<uint32_t> IconImage(int Size) {
    std::vector<uint32_t> pixels(size_t(Size) * size_t(Size));
    HMODULE exe =
        ::LoadLibraryExW(KESTROW_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    HICON icon = static_cast<HICON>(::LoadImageW(exe, L"MAINICON", IMAGE_ICON, Size, Size, 0));
    ICONINFO info{};
    if (icon && ::GetIconInfo(icon, &info)) {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof bi.bmiHeader, Size, -Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC screen = ::GetDC(nullptr);
        ::GetDIBits(screen, info.hbmColor, 0, UINT(Size), pixels.data(), &bi, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screen);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
    ::FreeLibrary(exe);
    return pixels;
}

// The most opaque pixels of the image that the taskbar shows unchanged at any one place.
int BestMatchOnTheTaskbar(const std::vector<uint32_t>& Image, int Size) {
    RECT bar{};
    ::GetWindowRect(::FindWindowW(L"Shell_TrayWnd", nullptr), &bar);
    const std::vector<uint32_t> shown = ScreenPixels(bar);
    const int w = bar.right - bar.left, h = bar.bottom - bar.top;
    int best = 0;
    for (int oy = 0; oy + Size <= h; ++oy)
        for (int ox = 0; ox + Size <= w; ++ox) {
            int same = 0;
            for (int y = 0; y < Size; ++y)
                for (int x = 0; x < Size; ++x) {
                    const uint32_t p = Image[size_t(y * Size + x)];
                    same += p >> 24 == 0xFF &&
                            (shown[size_t((oy + y) * w + ox + x)] & 0xFFFFFF) == (p & 0xFFFFFF);
                }
            best = std::max(best, same);
        }
    return best;
}
} // namespace

// The notification area shows the icon's own small image, drawn for that size, not the large one shrunk:
// every opaque pixel of the small image appears on the taskbar as it is.
TEST(ProgramTray, IconIsTheSmallImageOfTheProgramsIcon) {
    const int size = ::GetSystemMetrics(SM_CXSMICON);
    const std::vector<uint32_t> small = IconImage(size);
    const int opaque =
        int(std::count_if(small.begin(), small.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
    ASSERT_GT(opaque, 20);
    TChildProcess program(KESTROW_EXE);
    HWND main = WaitForMainWindow(program);
    ASSERT_NE(main, nullptr);
    ASSERT_LT(BestMatchOnTheTaskbar(small, size), opaque) << "the image is on the taskbar before the icon";

    HWND tray = nullptr;
    ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return (tray = TrayWindowOf(program.Id())) && IconInTray(tray, TrayIconId); }));
    int best = 0;
    EXPECT_TRUE(WaitFor([&] { return (best = BestMatchOnTheTaskbar(small, size)) == opaque; }, 2000))
        << best << " of " << opaque << " opaque pixels as in the small image";
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
}
