// Conversions, the formatter and the root classes declared in SysUtils.h.
#include "SysUtils.h"

#include <iterator>

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

void AppendWide(String& Out, char32_t C) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (C >= 0x10000) {
            C -= 0x10000;
            Out += static_cast<wchar_t>(0xD800 + (C >> 10));
            Out += static_cast<wchar_t>(0xDC00 + (C & 0x3FF));
            return;
        }
    }
    Out += static_cast<wchar_t>(C);
}

bool IsSurrogate(char32_t C) {
    return C >= 0xD800 && C <= 0xDFFF;
}

[[noreturn]] void FormatError(const String& Fmt) {
    throw EConvertError(L"Format '" + Fmt + L"' invalid or incompatible with argument");
}

} // namespace

std::string StringToUtf8(const String& S) {
    std::string Out;
    Out.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        auto C = static_cast<char32_t>(S[I]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (C >= 0xD800 && C <= 0xDBFF && I + 1 < S.size()) {
                char32_t Low = static_cast<char16_t>(S[I + 1]);
                if (Low >= 0xDC00 && Low <= 0xDFFF) {
                    C = 0x10000 + ((C - 0xD800) << 10) + (Low - 0xDC00);
                    ++I;
                }
            }
        }
        if ((C < 0x10000 && IsSurrogate(C)) || C > 0x10FFFF)
            C = ReplacementChar;
        AppendUtf8(Out, C);
    }
    return Out;
}

String Utf8ToString(const std::string& S) {
    String Out;
    Out.reserve(S.size());
    size_t I = 0;
    while (I < S.size()) {
        const auto Lead = static_cast<unsigned char>(S[I]);
        int Extra;
        char32_t C;
        char32_t Min;
        if (Lead < 0x80) {
            Extra = 0, C = Lead, Min = 0;
        } else if ((Lead & 0xE0) == 0xC0) {
            Extra = 1, C = Lead & 0x1F, Min = 0x80;
        } else if ((Lead & 0xF0) == 0xE0) {
            Extra = 2, C = Lead & 0x0F, Min = 0x800;
        } else if ((Lead & 0xF8) == 0xF0) {
            Extra = 3, C = Lead & 0x07, Min = 0x10000;
        } else {
            AppendWide(Out, ReplacementChar);
            ++I;
            continue;
        }
        size_t J = I + 1;
        for (; J < S.size() && J <= I + Extra; ++J) {
            const auto Next = static_cast<unsigned char>(S[J]);
            if ((Next & 0xC0) != 0x80)
                break;
            C = (C << 6) | (Next & 0x3F);
        }
        // A truncated sequence yields one replacement and resumes at the byte that broke it, so that a
        // following valid character is not swallowed.
        if (J != I + 1 + Extra || C < Min || C > 0x10FFFF || IsSurrogate(C))
            C = ReplacementChar;
        AppendWide(Out, C);
        I = J;
    }
    return Out;
}

const wchar_t* TObject::ClassName() const {
    return L"TObject";
}

String IntToStr(int64_t Value) {
    // Through the unsigned magnitude, so that the most negative value needs no special case.
    uint64_t Magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    wchar_t Digits[20];
    wchar_t* First = std::end(Digits);
    do {
        *--First = static_cast<wchar_t>(L'0' + Magnitude % 10);
        Magnitude /= 10;
    } while (Magnitude != 0);
    if (Value < 0)
        *--First = L'-';
    return String(First, std::end(Digits));
}

String Format(const String& Fmt, std::initializer_list<TFormatArg> Args) {
    String Out;
    auto Arg = Args.begin();
    for (size_t I = 0; I < Fmt.size(); ++I) {
        if (Fmt[I] != L'%') {
            Out += Fmt[I];
            continue;
        }
        if (++I == Fmt.size())
            FormatError(Fmt);
        const wchar_t Conversion = Fmt[I];
        if (Conversion == L'%') {
            Out += L'%';
            continue;
        }
        if (Arg == Args.end())
            FormatError(Fmt);
        if (Conversion == L'd' && std::holds_alternative<int64_t>(*Arg))
            Out += IntToStr(std::get<int64_t>(*Arg));
        else if (Conversion == L's' && std::holds_alternative<String>(*Arg))
            Out += std::get<String>(*Arg);
        else
            FormatError(Fmt);
        ++Arg;
    }
    return Out;
}

Exception::Exception(String Message) : FMessage(std::move(Message)), FWhat(StringToUtf8(FMessage)) {}
