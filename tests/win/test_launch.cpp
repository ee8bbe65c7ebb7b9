// The launcher the tests and benchmarks start programs with: a child must read back exactly the arguments it
// was given, whatever spaces, quotes and backslashes they hold.
#include "Launch.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <string>
#include <vector>

namespace {
std::vector<std::wstring> SplitAsTheChildDoes(const std::wstring& CommandLine) {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(CommandLine.c_str(), &count);
    std::vector<std::wstring> arguments(argv, argv + count);
    ::LocalFree(argv);
    return arguments;
}
} // namespace

TEST(Launch, ArgumentsReachTheChildUnchanged) {
    const std::wstring exe = L"Z:/build dir/win/targetwin.exe";
    const std::vector<std::wstring> cases[] = {
        {},
        {L"--target"},
        {L"钉 甲", L"topmost:钉 丙"},
        {L""},
        {L"say \"hi\"", L"\""},
        {L"C:\\plain\\path", L"C:\\with space\\", L"trailing\\\\"},
        {L"a\\\"b", L"\\\\\"", L"tab\there", L"new\nline"},
    };
    for (const auto& arguments : cases) {
        const std::wstring line = CommandLineOf(exe, arguments);
        SCOPED_TRACE(testing::PrintToString(line));
        std::vector<std::wstring> expected{exe};
        expected.insert(expected.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(SplitAsTheChildDoes(line), expected);
    }
}
