// Splits a text at its CR LF pairs, for tests that look at a message line by line.
#pragma once
#include <string>
#include <vector>

inline std::vector<std::wstring> SplitCrLf(const std::wstring& Text) {
    std::vector<std::wstring> lines;
    size_t from = 0;
    for (size_t at; (at = Text.find(L"\r\n", from)) != std::wstring::npos; from = at + 2)
        lines.push_back(Text.substr(from, at - from));
    lines.push_back(Text.substr(from));
    return lines;
}
