// The real program, started as a user starts it: its caption carries the file version, a close request
// ends it with exit code 0, and its file carries the resources a user's system reads.
#include "ProcessHelpers.h"
#include "TrayTestSupport.h"
#include <algorithm>
#include <vector>

TEST(Program, ShowsItsVersionInTheCaptionAndExitsZeroOnClose) {
    struct Case {
        const wchar_t* Exe;
        const wchar_t* Caption;
    } cases[] = {
        {KESTROW_EXE, L"Tavrik窗口置顶 1.5.0.0"},
        {KESTROW_NOVERSION_EXE, L"Tavrik窗口置顶 0.0.0.0"},
    };
    for (const Case& c : cases) {
        TChildProcess program(c.Exe);
        HWND main = WaitForMainWindow(program);
        ASSERT_NE(main, nullptr) << c.Caption;
        EXPECT_EQ(WindowText(main), c.Caption);
        EXPECT_TRUE(::IsWindowVisible(main));
        RECT client;
        ::GetClientRect(main, &client);
        EXPECT_EQ(client.right, 356);
        EXPECT_EQ(client.bottom, 303);
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(10000), 0u) << c.Caption;
    }
}

// The program lists its own window once a refresh finds it on screen; closing that line is a close request
// like any other, and the program ends with exit code 0.
TEST(Program, ClosingItsOwnLineEndsItWithExitCodeZero) {
    TChildProcess program(KESTROW_EXE);
    HWND main = WaitForMainWindow(program);
    ASSERT_NE(main, nullptr);
    HWND list = ChildWithClassAndText(main, L"ListBox", nullptr);
    HWND refresh = ChildWithClassAndText(main, L"Button", L"刷新(&R)");
    ASSERT_TRUE(list && refresh);
    const std::wstring caption = WindowText(main);
    ::PostMessageW(refresh, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ListLineOf(list, caption) >= 0; }));

    ClickListLine(main, list, ListLineOf(list, caption));
    // The list's menu from the keyboard, "关闭(&C)" by its mnemonic.
    ::PostMessageW(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), LPARAM(-1));
    std::vector<HWND> menus;
    ASSERT_TRUE(WaitFor([&] { return !(menus = OpenMenuWindows(program.Id())).empty(); }));
    ::PostMessageW(menus.front(), WM_CHAR, L'c', 1);
    EXPECT_EQ(program.Wait(10000), 0u);
}

namespace {
// The icon group as the resource holds it (the layout of the .ico header, with a resource id for the offset).
#pragma pack(push, 2)
struct TGroupIconEntry {
    BYTE Width, Height, ColorCount, Reserved;
    WORD Planes, BitCount;
    DWORD BytesInRes;
    WORD Id;
};
struct TGroupIcon {
    WORD Reserved, Type, Count;
    TGroupIconEntry Entries[1];
};
#pragma pack(pop)

// An icon's colour image as 32-bpp pixels, top-down.
std::vector<DWORD> IconPixels(HICON Icon) {
    ICONINFO info{};
    BITMAP bm{};
    if (!::GetIconInfo(Icon, &info))
        return {};
    ::GetObjectW(info.hbmColor, sizeof bm, &bm);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels(size_t(bm.bmWidth) * bm.bmHeight);
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, info.hbmColor, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return pixels;
}

std::wstring VersionString(const std::vector<BYTE>& Info, const std::wstring& Name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring path = L"\\StringFileInfo\\080403A8\\" + Name;
    if (!::VerQueryValueW(Info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return L"(none)";
    return std::wstring(value, length ? length - 1 : 0);
}
} // namespace

// The executable's resources as Explorer and the loader read them from the file.
TEST(Program, ResourcesCarryTheIconsTheVersionAndTheManifest) {
    HMODULE exe =
        ::LoadLibraryExW(KESTROW_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr);

    // Four images of 32 bits, one per size a shell shows, each loadable at its size and readable as stored
    // (some are PNG): loading the size gives that image's own pixels, not another's scaled.
    HRSRC groupInfo = ::FindResourceW(exe, L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(groupInfo, nullptr);
    const auto* group = static_cast<const TGroupIcon*>(::LockResource(::LoadResource(exe, groupInfo)));
    ASSERT_EQ(group->Count, 4);
    std::vector<int> sizes;
    for (int i = 0; i < group->Count; ++i) {
        const TGroupIconEntry& e = group->Entries[i];
        sizes.push_back(e.Width);
        EXPECT_EQ(e.BitCount, 32) << int(e.Width);
        HRSRC imageInfo = ::FindResourceW(exe, MAKEINTRESOURCEW(e.Id), MAKEINTRESOURCEW(3)); // RT_ICON
        ASSERT_NE(imageInfo, nullptr) << int(e.Width);
        HICON stored =
            ::CreateIconFromResourceEx(static_cast<BYTE*>(::LockResource(::LoadResource(exe, imageInfo))),
                                       ::SizeofResource(exe, imageInfo), TRUE, 0x00030000, 0, 0, 0);
        ASSERT_NE(stored, nullptr) << int(e.Width);
        HICON icon = static_cast<HICON>(::LoadImageW(exe, L"MAINICON", IMAGE_ICON, e.Width, e.Width, 0));
        ASSERT_NE(icon, nullptr) << int(e.Width);
        const std::vector<DWORD> pixels = IconPixels(icon);
        EXPECT_EQ(pixels.size(), size_t(e.Width) * e.Width);
        EXPECT_EQ(pixels, IconPixels(stored)) << int(e.Width);
        ::DestroyIcon(stored);
        ::DestroyIcon(icon);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48}));

    // The manifest: version 6 of the common controls, and the rights of the user who starts the program.
    HRSRC manifestInfo = ::FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(manifestInfo, nullptr);
    const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(exe, manifestInfo))),
                               ::SizeofResource(exe, manifestInfo));
    const size_t dependency = manifest.find("<dependentAssembly>");
    ASSERT_NE(dependency, std::string::npos);
    const std::string assembly =
        manifest.substr(dependency, manifest.find("</dependentAssembly>") - dependency);
    EXPECT_NE(assembly.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos) << assembly;
    EXPECT_NE(assembly.find("version=\"6.0.0.0\""), std::string::npos) << assembly;
    const size_t level = manifest.find("<requestedExecutionLevel");
    ASSERT_NE(level, std::string::npos);
    const std::string element = manifest.substr(level, manifest.find("/>", level) - level);
    EXPECT_NE(element.find("level=\"asInvoker\""), std::string::npos) << element;
    EXPECT_NE(element.find("uiAccess=\"false\""), std::string::npos) << element;
    ::FreeLibrary(exe);

    // The version block: fixed numbers, the Chinese (PRC) string table and the translation that points at it.
    DWORD ignored = 0;
    std::vector<BYTE> info(::GetFileVersionInfoSizeW(KESTROW_EXE, &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(KESTROW_EXE, 0, DWORD(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010005u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010005u);
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    EXPECT_EQ(translation[1], 936);
    EXPECT_EQ(VersionString(info, L"ProductName"), L"Tavrik窗口置顶");
    EXPECT_EQ(VersionString(info, L"FileVersion"), L"1.5.0.0");
    EXPECT_EQ(VersionString(info, L"ProductVersion"), L"1.5.0.0");
    EXPECT_EQ(VersionString(info, L"CompanyName"), L"Kestrow");
    EXPECT_EQ(VersionString(info, L"LegalCopyright"), L"Copyright (C) 2026 Kestrow developers");
}
