// The help text as stored and the conversion of its line-break markers, checked against the header the
// program uses. Look-alike characters (ASCII colon for U+FF1A, a plain space for U+3000) are the faults to
// catch, so the expected lines spell those characters as escapes.
#include "HelpText.h"
#include "TextLines.h"
#include <gtest/gtest.h>
#include <vector>

namespace {} // namespace

TEST(HelpText, ExpandLineBreaksReplacesEveryMarkerAndNothingElse) {
    struct Case {
        const wchar_t* Text;
        const wchar_t* Expanded;
    } cases[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L"a\\nb", L"a\r\nb"},
        {L"\\na\\n", L"\r\na\r\n"},
        {L"a\\n\\nb", L"a\r\n\r\nb"}, // two markers in a row: an empty line
        {L"a\\\\nb", L"a\\\r\nb"},    // scanned left to right: the second backslash starts the marker
        {L"a\\nn", L"a\r\nn"},        // no overlap: the letter after a marker stays
        {L"a\\Nb", L"a\\Nb"},         // case-sensitive
        {L"a\\", L"a\\"},             // a backslash at the end is no marker
        {L"a\nb", L"a\nb"},           // a real line feed is left alone
        {L"置顶\\n还原", L"置顶\r\n还原"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandLineBreaks(c.Text), c.Expanded) << c.Text;
}

TEST(HelpText, StoredTextHasEightMarkersAndNoRealBreaks) {
    const std::wstring text = HelpText;
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos);
    size_t markers = 0;
    for (size_t at = 0; (at = text.find(L"\\n", at)) != std::wstring::npos; at += 2)
        ++markers;
    EXPECT_EQ(markers, 8u);
    EXPECT_NE(text.substr(text.size() - 2), L"\\n");
}

TEST(HelpText, ExpandsToTheNineLinesCharacterForCharacter) {
    const std::vector<std::wstring> lines = SplitCrLf(ExpandLineBreaks(HelpText));
    ASSERT_EQ(lines.size(), 9u);
    const std::wstring indent = L"\u3000\u3000";
    const std::wstring expected[6] = {
        L"使用方法\uFF1A",
        indent + L"1\u3001主窗体窗口列表中选择要置顶/还原的窗口名称\uFF0C点击\u300C置顶/"
                 L"还原\u300D按钮即可置顶/还原相应窗口",
        indent + L"2\u3001最小化主窗体后会在系统托盘显示本软件的图标\uFF0C右键单击图标\uFF0C在\u300C置顶切换"
                 L"\u300D子菜单中"
                 L"点击相应窗口的名称即可置顶/还原相应窗口",
        indent + L"3\u3001热键方式\uFF1A单击或切换至要置顶/还原的窗口\uFF0C按键盘上的F8键即可置顶/还原该窗口",
        L"",
        L"关于软件\uFF1A",
    };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

    const wchar_t* labels[3] = {L"程序\uFF1A", L"网站\uFF1A", L"微博\uFF1A"};
    for (size_t i = 0; i < 3; ++i) {
        const std::wstring& line = lines[6 + i];
        const std::wstring head = indent + labels[i];
        ASSERT_EQ(line.compare(0, head.size(), head), 0) << "line " << i + 7;
        EXPECT_GT(line.size(), head.size()) << "line " << i + 7 << " has a value";
        EXPECT_EQ(line.find(L"http"), std::wstring::npos) << "no made-up address";
    }
}
