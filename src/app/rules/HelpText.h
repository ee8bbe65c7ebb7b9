// The help box's text and title. The text keeps its line breaks as the two-character marker backslash-n, so
// it stays one plain string; ExpandLineBreaks turns the markers into the CR LF that the message box shows.
#pragma once
#include <string>
#include <string_view>

inline const wchar_t* const HelpText =
    L"使用方法：\\n"
    L"　　1、主窗体窗口列表中选择要置顶/还原的窗口名称，点击「置顶/还原」按钮即可置顶/还原相应窗口\\n"
    L"　　2、最小化主窗体后会在系统托盘显示本软件的图标，右键单击图标，"
    L"在「置顶切换」子菜单中点击相应窗口的名称即可置顶/还原相应窗口\\n"
    L"　　3、热键方式：单击或切换至要置顶/还原的窗口，按键盘上的F8键即可置顶/还原该窗口\\n"
    L"\\n"
    L"关于软件：\\n"
    L"　　程序：Kestrow\\n"
    // The project has neither a web site nor a microblog of its own.
    L"　　网站：无\\n"
    L"　　微博：无";

inline const wchar_t* const HelpTitle = L"Tavrik窗口置顶 帮助";

// Replaces every marker, left to right and without overlap, by CR LF; a lone backslash stays as it is.
inline std::wstring ExpandLineBreaks(const std::wstring& Text) {
    // A view, not a function-local static string: that would need a thread-safe guard, and the guard pulls a
    // threads library into the program.
    constexpr std::wstring_view marker = L"\\n";
    std::wstring result;
    result.reserve(Text.size());
    size_t from = 0;
    for (size_t at; (at = Text.find(marker, from)) != std::wstring::npos; from = at + marker.size()) {
        result.append(Text, from, at - from);
        result += L"\r\n";
    }
    result.append(Text, from, std::wstring::npos);
    return result;
}
