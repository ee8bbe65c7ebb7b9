// The text of the error box: the message, with a full stop added unless it already ends in punctuation at or
// below '.' in code order (so "failed." and "failed!" stay as they are, while "failed" and "失败" gain one).
#pragma once
#include <string>

inline std::wstring ErrorBoxText(const std::wstring& Message) {
    if (!Message.empty() && Message.back() > L'.')
        return Message + L'.';
    return Message;
}
