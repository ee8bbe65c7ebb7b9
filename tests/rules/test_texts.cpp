// Version text and error-box text rules, checked against the headers the program uses.
#include "ErrorText.h"
#include "VersionText.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(VersionText, JoinsFourNumbersInPlainDecimal) {
    EXPECT_EQ(FormatVersionText(1, 5, 0, 0), L"1.5.0.0");
    EXPECT_EQ(FormatVersionText(1, 10, 200, 3), L"1.10.200.3");
    EXPECT_EQ(FormatVersionText(65535, 0, 65535, 7), L"65535.0.65535.7");
    // The halves of the fixed file information: upper half first.
    EXPECT_EQ(FormatVersionText(0x0001000Au, 0x00C80003u), L"1.10.200.3");
    // Halves with their top bit set must come out as 65535, not as a negative number.
    EXPECT_EQ(FormatVersionText(0xFFFFFFFFu, 0u), L"65535.65535.0.0");
}

// The last character's code decides: above '.' (0x2E) a stop is added, otherwise the text stays as
// it is. So '/' (0x2F) gets one and '-' (0x2D) does not, and an empty text, having no last
// character, stays empty.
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

// The version block as the executable carries it: the header, the key, the fixed file information.
TEST(VersionText, FileVersionIsReadFromTheResourceBlock) {
    // Builds the block in memory, low byte first. For the right key: 6 bytes of header, 32 of key
    // with its terminator, 2 of padding, then 13 values of 4 bytes, 92 bytes in all.
    auto block = [](const std::u16string& Key, uint32_t Signature, uint16_t ValueLength) {
        std::vector<uint8_t> data;
        auto put16 = [&data](uint32_t V) {
            data.push_back(uint8_t(V));
            data.push_back(uint8_t(V >> 8));
        };
        auto put32 = [&put16](uint32_t V) {
            put16(V & 0xFFFF);
            put16(V >> 16);
        };
        put16(0); // the length, set below
        // Only the header's claim varies; the fixed information is written regardless. The row
        // with 0 therefore tests that the stated length is obeyed.
        put16(ValueLength);
        put16(0);
        for (char16_t c : Key)
            put16(c);
        put16(0);
        // The fixed information starts on a 4-byte boundary, here at 40 rather than 38.
        while (data.size() % 4)
            data.push_back(0);
        put32(Signature);
        put32(0x00010000);
        put32(0x00010005); // 1.5
        put32(0x00020003); // 2.3
        // Nine more values after the first four make up the 52 bytes that the rows state as the
        // length.
        for (int i = 0; i < 9; ++i)
            put32(0);
        // The total is known only now, so it overwrites the first two bytes: 92 becomes 0x5C,
        // 0x00.
        data[0] = uint8_t(data.size());
        data[1] = uint8_t(data.size() >> 8);
        return data;
    };
    const struct {
        const char* Name;
        std::vector<uint8_t> Data;
        bool Found;
    } cases[] = {
        {"a version block", block(u"VS_VERSION_INFO", 0xFEEF04BD, 52), true},
        {"another key", block(u"VS_VERSION_INFX", 0xFEEF04BD, 52), false},
        {"no signature", block(u"VS_VERSION_INFO", 0xFEEF04BE, 52), false},
        {"no fixed information", block(u"VS_VERSION_INFO", 0xFEEF04BD, 0), false},
        {"cut short",
         [&] {
             auto d = block(u"VS_VERSION_INFO", 0xFEEF04BD, 52);
             // 60 of 92 bytes keep the signature and both version values, which end at 56, yet the
             // block must be refused because its fixed information is incomplete.
             d.resize(60);
             return d;
         }(),
         false},
    };
    for (const auto& c : cases) {
        // Reset for each case, so numbers read from an earlier block cannot satisfy a later check.
        uint32_t ms = 0, ls = 0;
        ASSERT_EQ(FileVersionFromResource(c.Data.data(), c.Data.size(), ms, ls), c.Found) << c.Name;
        if (c.Found) {
            EXPECT_EQ(FormatVersionText(ms, ls), L"1.5.2.3");
        }
    }
    uint32_t ms = 0, ls = 0;
    EXPECT_FALSE(FileVersionFromResource(nullptr, 0, ms, ls));
}
