// Version text and error-box text rules, checked against the headers the program uses.
#include "ErrorText.h"
#include "VersionText.h"
#include <gtest/gtest.h>

TEST(VersionText, JoinsFourNumbersInPlainDecimal) {
    EXPECT_EQ(FormatVersionText(1, 5, 0, 0), L"1.5.0.0");
    EXPECT_EQ(FormatVersionText(1, 10, 200, 3), L"1.10.200.3");
    EXPECT_EQ(FormatVersionText(65535, 0, 65535, 7), L"65535.0.65535.7");
    // The halves of the fixed file information: upper half first.
    EXPECT_EQ(FormatVersionText(0x0001000Au, 0x00C80003u), L"1.10.200.3");
    EXPECT_EQ(FormatVersionText(0xFFFFFFFFu, 0u), L"65535.65535.0.0");
}

TEST(ErrorText, AppendsStopOnlyAfterCharactersAboveIt) {
    struct Case {
        const wchar_t* message;
        const wchar_t* shown;
    } cases[] = {
        {L"List index Error", L"List index Error."},
        {L"Stream read error.", L"Stream read error."}, // already ends in '.'
        {L"Done!", L"Done!"},                           // '!' is below '.'
        {L"a-", L"a-"},                                 // '-' is below '.'
        {L"x/", L"x/."},                                // '/' is just above '.'
        {L"出错了", L"出错了."},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}
