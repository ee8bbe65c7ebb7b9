// The help box as the user meets it: the stored text with real line breaks, an information box of its own
// with one OK button, and a main window that stays usable while it is open.
#include "AppFixture.h"
#include "HelpText.h"
#include "TextLines.h"

namespace {
HWND WaitForBox(HWND Other, int TimeoutMs = 3000) {
    for (int waited = 0; waited < TimeoutMs; waited += 10) {
        for (HWND box = nullptr; (box = ::FindWindowExW(nullptr, box, L"#32770", HelpTitle)) != nullptr;)
            if (box != Other && ::IsWindowVisible(box))
                return box;
        ::Sleep(10);
    }
    return nullptr;
}

// What a helper thread saw of the boxes that one press of the button opened, and of a second press made while
// the first box was open.
struct TObserved {
    HWND First = nullptr, Second = nullptr;
    std::wstring Text;
    HWND Owner = nullptr;
    bool MainEnabled = false;
    HICON Icon = nullptr;
    std::vector<int> Buttons;
};
} // namespace

class HelpBox : public AppFixture {};

TEST_F(HelpBox, ShowsNineUntrimmedLinesInAnUnownedInformationBoxAndAllowsASecond) {
    ShowMainForm();
    TObserved seen;
    std::thread helper([&] {
        seen.First = WaitForBox(nullptr);
        if (!seen.First)
            return;
        wchar_t text[4096] = {};
        ::GetDlgItemTextW(seen.First, 0xFFFF, text, 4096);
        seen.Text = text;
        seen.Owner = ::GetWindow(seen.First, GW_OWNER);
        seen.MainEnabled = ::IsWindowEnabled(AppForm->Handle()) != FALSE;
        // The box's icon is the shared system icon, the same handle in this process.
        for (HWND c = nullptr; (c = ::FindWindowExW(seen.First, c, L"Static", nullptr)) != nullptr;)
            if (HICON icon = HICON(::SendMessageW(c, STM_GETICON, 0, 0)))
                seen.Icon = icon;
        for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
            if (HWND b = ::GetDlgItem(seen.First, id); b && ::IsWindowVisible(b))
                seen.Buttons.push_back(id);
        // The box's own loop serves the main window, so its button can be pressed again.
        ::PostMessageW(AppForm->btnHelp->Handle(), BM_CLICK, 0, 0);
        seen.Second = WaitForBox(seen.First);
        if (seen.Second)
            ::PostMessageW(seen.Second, WM_COMMAND, IDOK, 0);
        while (seen.Second && ::IsWindow(seen.Second))
            ::Sleep(10);
        ::PostMessageW(seen.First, WM_COMMAND, IDOK, 0);
    });
    AppForm->ShowHelp(); // returns once both boxes are gone
    const bool firstGone = !seen.First || !::IsWindow(seen.First);
    helper.join();

    ASSERT_NE(seen.First, nullptr);
    EXPECT_TRUE(firstGone) << "the handler waits for the box";
    EXPECT_NE(seen.Second, nullptr) << "a second press opens a second box";
    EXPECT_EQ(seen.Owner, nullptr);
    EXPECT_TRUE(seen.MainEnabled);
    EXPECT_EQ(seen.Icon, ::LoadIconW(nullptr, IDI_INFORMATION));
    EXPECT_EQ(seen.Buttons, std::vector<int>{IDOK});

    const std::vector<std::wstring> lines = SplitCrLf(seen.Text);
    ASSERT_EQ(lines.size(), 9u) << "no line break after the last line";
    EXPECT_EQ(lines[0], L"使用方法：");
    EXPECT_EQ(lines[4], L"");
    EXPECT_EQ(lines[5], L"关于软件：");
    for (size_t i : {1, 2, 3, 6, 7, 8})
        EXPECT_EQ(lines[i].substr(0, 2), L"\u3000\u3000") << "line " << i + 1 << " keeps its indent";
    EXPECT_EQ(seen.Text, ExpandLineBreaks(HelpText)) << "shown as stored, nothing trimmed";
}
