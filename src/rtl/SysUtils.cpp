// Conversions, the formatter and the root classes declared in SysUtils.h.
#include "SysUtils.h"
#include <iterator>

namespace {

// Text crosses between wide strings and UTF-8 one code point at a time, through AppendUtf8 and
// AppendWide, with ReplacementChar put in for what cannot be decoded. Format walks its pattern and
// takes the arguments in order, using IntToStr for numbers; FormatError turns a mismatch into
// EConvertError. Exception converts its message once, when it is built.
constexpr char32_t ReplacementChar = 0xFFFD;

void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        // U+00E9 becomes 0xC3 0xA9: the upper bits go into the lead byte, the low six into the
        // next.
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

void AppendWide(String& Out, char32_t C) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (C >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
            C -= 0x10000;
            Out += wchar_t(0xD800 + (C >> 10));
            Out += wchar_t(0xDC00 + (C & 0x3FF));
            return;
        }
    }
    Out += wchar_t(C);
}

bool IsSurrogate(char32_t C) {
    return C >= 0xD800 && C <= 0xDFFF;
}

[[noreturn]] void FormatError(const String& Fmt) {
    throw EConvertError(L"Format '" + Fmt + L"' invalid or incompatible with argument");
}

} // namespace

std::string StringToUtf8(const String& S) {
    std::string out;
    out.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        auto c = char32_t(S[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // A high surrogate with a low one after it becomes one code point, and the extra ++i
            // skips the low half. An unpaired one keeps its value and is replaced below.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < S.size()) {
                char32_t low = char16_t(S[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if ((c < 0x10000 && IsSurrogate(c)) || c > 0x10FFFF)
            c = ReplacementChar;
        AppendUtf8(out, c);
    }
    return out;
}

String Utf8ToString(const std::string& S) {
    String out;
    out.reserve(S.size());
    size_t i = 0;
    while (i < S.size()) {
        const auto lead = uint8_t(S[i]);
        int extra;
        char32_t c;
        char32_t min;
        if (lead < 0x80) {
            extra = 0, c = lead, min = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            // min is the smallest value that needs this length, so an overlong form such as 0xC0
            // 0x80 (c = 0, min = 0x80) is refused below.
            extra = 1, c = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte, or a lead of 0xF8 and up, costs one byte and gives one
            // replacement.
            AppendWide(out, ReplacementChar);
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (; j < S.size() && j <= i + extra; ++j) {
            const auto next = uint8_t(S[j]);
            if ((next & 0xC0) != 0x80)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        // A truncated sequence yields one replacement and resumes at the byte that broke it, so that a
        // following valid character is not swallowed.
        if (j != i + 1 + extra || c < min || c > 0x10FFFF || IsSurrogate(c))
            c = ReplacementChar;
        AppendWide(out, c);
        // For 0xE2 0x82 0x41, j stopped at 0x41, so the next pass reads that byte as a character
        // of its own.
        i = j;
    }
    return out;
}

const wchar_t* TObject::ClassName() const {
    return L"TObject";
}

String IntToStr(int64_t Value) {
    // Through the unsigned magnitude, so that the most negative value needs no special case.
    uint64_t magnitude = Value < 0 ? 0 - uint64_t(Value) : uint64_t(Value);
    // At most 19 digits and a sign, which fill the 20 places exactly; they are written from the
    // back.
    wchar_t digits[20];
    wchar_t* first = std::end(digits);
    // The test comes last so that 0 still yields one digit.
    do {
        *--first = wchar_t(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (Value < 0)
        *--first = L'-';
    return String(first, std::end(digits));
}

String Format(const String& Fmt, std::initializer_list<TFormatArg> Args) {
    String out;
    auto arg = Args.begin();
    for (size_t i = 0; i < Fmt.size(); ++i) {
        if (Fmt[i] != L'%') {
            out += Fmt[i];
            continue;
        }
        if (++i == Fmt.size())
            FormatError(Fmt);
        const wchar_t conversion = Fmt[i];
        if (conversion == L'%') {
            out += L'%';
            continue;
        }
        if (arg == Args.end())
            FormatError(Fmt);
        if (conversion == L'd' && std::holds_alternative<int64_t>(*arg))
            out += IntToStr(std::get<int64_t>(*arg));
        else if (conversion == L's' && std::holds_alternative<String>(*arg))
            out += std::get<String>(*arg);
        else
            FormatError(Fmt);
        ++arg;
    }
    // Arguments left over raise nothing; only missing or mismatched ones do.
    return out;
}

// FWhat is made from FMessage because Message has been moved from by then; this relies on FMessage
// being declared first in the class.
Exception::Exception(String Message) : FMessage(std::move(Message)), FWhat(StringToUtf8(FMessage)) {}
