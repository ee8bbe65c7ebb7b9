// The runtime's floor: UTF-8 conversion, decimal text, the formatter, exceptions and the checked cast.
#include "Classes.h"
#include "IntList.h"
#include "SysUtils.h"
#include <gtest/gtest.h>

TEST(Utf8, RoundTripsEveryPlane) {
    struct Case {
        String Wide;
        std::string Utf8;
    };
    const Case cases[] = {
        {L"", ""},
        {L"List index Error", "List index Error"},
        {L"\u00e9", "\xC3\xA9"},
        {L"Tavrik\u7a97\u53e3\u7f6e\u9876", "Tavrik\xE7\xAA\x97\xE5\x8F\xA3\xE7\xBD\xAE\xE9\xA1\xB6"},
        {L"\U0001F4CC!", "\xF0\x9F\x93\x8C!"}, // a surrogate pair in UTF-16
        // Each side of every boundary between sequence lengths, and around the surrogate range.
        {L"\x7F\x80", "\x7F\xC2\x80"},
        {L"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {L"\uD7FF\uE000", "\xED\x9F\xBF\xEE\x80\x80"},
        {L"\uFFFF", "\xEF\xBF\xBF"},
        {L"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Utf8);
        EXPECT_EQ(StringToUtf8(c.Wide), c.Utf8);
        EXPECT_EQ(Utf8ToString(c.Utf8), c.Wide);
    }
}

TEST(Utf8, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        std::string Utf8;
        String Wide;
    };
    const Case cases[] = {
        {"a\xFFz", L"a\uFFFDz"},         // not a lead byte
        {"a\xE7\xAAz", L"a\uFFFDz"},     // cut short, the next character survives
        {"\xC0\xAF", L"\uFFFD"},         // overlong
        {"\xED\xA0\x80", L"\uFFFD"},     // an encoded surrogate
        {"\xE7\xAA", L"\uFFFD"},         // cut short at the end
        {"\xC1\xBF", L"\uFFFD"},         // U+007F overlong in two bytes
        {"\xE0\x9F\xBF", L"\uFFFD"},     // U+07FF overlong in three bytes
        {"\xF0\x8F\xBF\xBF", L"\uFFFD"}, // U+FFFF overlong in four bytes
        {"\xED\xBF\xBF", L"\uFFFD"},     // the last surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD"}, // past U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Utf8);
        EXPECT_EQ(Utf8ToString(c.Utf8), c.Wide);
    }
    // Lone surrogates in the wide text: a high one before other text or at the end, a low one alone.
    const String high(1, wchar_t(0xD800)), low(1, wchar_t(0xDFFF));
    EXPECT_EQ(StringToUtf8(high + L"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(StringToUtf8(L"x" + high), "x\xEF\xBF\xBD");
    EXPECT_EQ(StringToUtf8(low + high), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(IntToStr, WritesPlainDecimalAcrossTheWholeRange) {
    const struct {
        int64_t Value;
        const wchar_t* Text;
    } cases[] = {
        {0, L"0"},
        {7, L"7"},
        {10, L"10"},
        {-1, L"-1"},
        {65535, L"65535"},
        {-1000000, L"-1000000"},
        {INT64_MAX, L"9223372036854775807"},
        {INT64_MIN, L"-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntToStr(c.Value), c.Text) << c.Value;
}

TEST(Format, FillsPlaceholdersInOrder) {
    EXPECT_EQ(Format(L"Cannot assign a %s to a %s", {String(L"A"), String(L"B")}),
              L"Cannot assign a A to a B");
    EXPECT_EQ(Format(L"%d%% of %d", {int64_t{-5}, int64_t{1} << 40}), L"-5% of 1099511627776");
    EXPECT_EQ(Format(L"List index Error", {int64_t{7}}), L"List index Error")
        << "unused arguments are ignored";
    for (const wchar_t* bad : {L"%s", L"%d %d", L"50%", L"%x"}) {
        SCOPED_TRACE(StringToUtf8(bad));
        EXPECT_THROW(Format(bad, {int64_t{1}}), EConvertError);
    }
}

TEST(Exception, CarriesItsMessageAsWideTextAndUtf8) {
    const EStringListError e(L"\u7f6e\u9876 failed");
    EXPECT_EQ(e.Message(), L"\u7f6e\u9876 failed");
    EXPECT_STREQ(e.what(), "\xE7\xBD\xAE\xE9\xA1\xB6 failed");
    const Exception& base = e;
    EXPECT_STREQ(base.ClassName(), L"EStringListError");
}

TEST(CheckedCast, PassesNullAndRefusesTheWrongClass) {
    struct TOther : TObject {};
    TPersistent persistent;
    TOther other;
    EXPECT_EQ(CheckedCast<TPersistent>(nullptr), nullptr);
    EXPECT_EQ(CheckedCast<TPersistent>(&persistent), &persistent);
    // A class derived from the target passes through its base's answer.
    TIntList list;
    EXPECT_EQ(CheckedCast<TPersistent>(static_cast<TObject*>(&list)), &list);
    try {
        CheckedCast<TPersistent>(&other);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidCast& e) {
        EXPECT_EQ(e.Message(), L"Invalid class typecast");
    }
}
