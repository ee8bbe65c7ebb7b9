// The marks left on other programs' windows: what each value says, which values the program never writes,
// and which looks a see-through record is believed for.
#include "Marks.h"
#include <gtest/gtest.h>

using namespace Marks;

TEST(PinMark, NamesItsCopyAndBandsOriginAndNothingForAValueNeverWritten) {
    // The start value ends in two set bits (0xEF), the place the band takes in a mark, so this
    // copy cannot survive encoding whole. That is why the rows expect it masked.
    const uint64_t copy = CopyOf(0x1234, 0x89ABCDEF);
    const struct {
        const char* Name;
        uint64_t Value;
        TBandOrigin Origin;
        uint64_t Copy;
    } rows[] = {
        {"put in the band", EncodePinMark(TBandOrigin::ByPin, copy), TBandOrigin::ByPin,
         copy & PinMarkCopyMask},
        {"on top of its own", EncodePinMark(TBandOrigin::OwnChoice, copy), TBandOrigin::OwnChoice,
         copy & PinMarkCopyMask},
        {"the version before: band alone", 1, TBandOrigin::ByPin, 0},
        {"the version before: its own band alone", 2, TBandOrigin::OwnChoice, 0},
        {"none", 0, TBandOrigin::None, 0},
        {"both bands at once", (copy & PinMarkCopyMask) | 3, TBandOrigin::None, 0},
        {"a copy without a band", copy & PinMarkCopyMask, TBandOrigin::None, 0},
    };
    // A value that names no single band decodes to nothing at all: the copy comes back as 0 even
    // where its bits were present, as with band bits 3 or with no band bits.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TPinMark mark = DecodePinMark(row.Value);
        EXPECT_EQ(mark.Origin, row.Origin);
        EXPECT_EQ(mark.Copy, row.Copy);
    }
    // Without a band there is nothing to record, so the copy is not written either and the result
    // is the same as no mark.
    EXPECT_EQ(EncodePinMark(TBandOrigin::None, copy), 0u);
    // MadeBy gets the unmasked copy, so it has to disregard the bits that the mark gave up to the
    // band.
    EXPECT_TRUE(MadeBy(DecodePinMark(EncodePinMark(TBandOrigin::ByPin, copy)), copy));
    // Another start of the same process id, 4 ms or more apart, is another copy.
    EXPECT_FALSE(MadeBy(DecodePinMark(EncodePinMark(TBandOrigin::ByPin, copy)), copy + 4));
    // The same start under another process id is another copy too.
    EXPECT_FALSE(MadeBy(DecodePinMark(EncodePinMark(TBandOrigin::ByPin, copy)), CopyOf(0x1238, 0x89ABCDEF)));
    EXPECT_EQ(ProcessOf(copy), 0x1234u);
}

TEST(OwnLookRecord, ComesBackAsWrittenAndNothingForAValueNeverWritten) {
    const TLook looks[] = {{},
                           {true, 0, 200, AlphaFlag},
                           {true, 0x00FF00, 255, ColourKeyFlag | AlphaFlag},
                           {true, 0xABCDEF, 0, ColourKeyFlag}};
    // The first look, not layered, must also come back as a value: "was not layered" is a record,
    // distinct from having no record.
    for (const TLook& look : looks) {
        const std::optional<TLook> back = DecodeOwnLook(EncodeOwnLook(look));
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == look);
    }
    // A valid record to spoil: the rows built on it change one thing each, so a row that decodes
    // points to the one check that let it through.
    const uint64_t layered200 = EncodeOwnLook({true, 0, 200, AlphaFlag});
    const struct {
        const char* Name;
        uint64_t Value;
    } never[] = {
        {"no record", 0},
        {"without its presence bit", layered200 & ~RecordPresent},
        {"a bit it leaves clear", layered200 | uint64_t(1) << 50},
        {"a flag no layered window has", layered200 | uint64_t(4) << FlagsShift},
        {"not layered, with an alpha", RecordPresent | uint64_t(128) << AlphaShift},
        {"not layered, with a colour key", EncodeOwnLook({}) | 0x00FF00},
    };
    for (const auto& value : never) {
        SCOPED_TRACE(value.Name);
        EXPECT_FALSE(DecodeOwnLook(value.Value));
    }
}

// The alpha of each level rounds half up, as the system's MulDiv(255, level, 100) does.
TEST(SeeThroughLook, TheLevelsAlphasAndTheLooksARecordIsBelievedFor) {
    // Halves show the rounding: 90 % is 229.5 and gives 230, 70 % is 178.5 and gives 179, 50 % is
    // 127.5 and gives 128. The table needs an entry for each level, in the order of
    // SeeThroughLevels, because the loop takes its bound from there.
    const uint8_t alphas[] = {255, 230, 204, 179, 153, 128};
    for (size_t i = 0; i < std::size(SeeThroughLevels); ++i)
        EXPECT_EQ(AlphaOfLevel(SeeThroughLevels[i]), alphas[i]) << SeeThroughLevels[i];

    const TLook plain{}, own200{true, 0, 200, AlphaFlag},
        keyed{true, 0x00FF00, 255, ColourKeyFlag | AlphaFlag};
    // To be believed, the shown look must be layered, have the alpha of a level and keep the
    // window's own colour key or lack of one. Alpha 255 is the special case: it is believed over a
    // window not layered of its own, but over own200 it counts as that program's own change.
    // own200 showing itself fails because 200 is no level's alpha.
    const struct {
        const char* Name;
        TLook Shown;
        TLook Own;
        bool Believed;
    } rows[] = {
        {"not layered of its own, at 50 %", {true, 0, 128, AlphaFlag}, plain, true},
        {"not layered of its own, half given back", {true, 0, 255, AlphaFlag}, plain, true},
        {"layered of its own, at 90 %", {true, 0, 230, AlphaFlag}, own200, true},
        {"layered of its own, opaque is its own program's", {true, 0, 255, AlphaFlag}, own200, false},
        {"its colour key kept at 70 %", {true, 0x00FF00, 179, ColourKeyFlag | AlphaFlag}, keyed, true},
        {"another colour key", {true, 0x0000FF, 179, ColourKeyFlag | AlphaFlag}, keyed, false},
        {"its colour key lost", {true, 0, 179, AlphaFlag}, keyed, false},
        {"an alpha of no level", {true, 0, 77, AlphaFlag}, plain, false},
        {"not layered now", plain, plain, false},
        {"its own look showing", own200, own200, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ShowsProgramsLook(row.Shown, row.Own), row.Believed);
    }
}
