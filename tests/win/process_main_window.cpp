// The real program, started as a user starts it: its caption carries the file version, and a close request
// ends it with exit code 0.
#include "ProcessHelpers.h"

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
