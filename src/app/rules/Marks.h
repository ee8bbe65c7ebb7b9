// The marks the program leaves on other programs' windows, as 64-bit values: which copy of the program made
// them and what they say. Any program can write a window property, so a value is read back as a claim: one
// the program cannot have written decodes as nothing.
#pragma once
#include <cstdint>
#include <optional>

namespace Marks {
// A copy of the program: its process id in the high half, the low 32 bits of its start time in milliseconds
// in the low half. The id alone is reused at once after a process ends; the start time tells the two apart.
constexpr uint64_t CopyOf(uint32_t ProcessId, uint32_t StartMilliseconds) {
    return uint64_t(ProcessId) << 32 | StartMilliseconds;
}
constexpr uint32_t ProcessOf(uint64_t Copy) {
    return uint32_t(Copy >> 32);
}

// What a pin mark says of how a pinned window came to be in the topmost band.
enum class TBandOrigin : uint8_t {
    None,      // no mark, or one the program cannot have written
    ByPin,     // the pin put it there: the pin's end takes it out
    OwnChoice, // on top by its own program's choice when it was pinned: the band stays when the pin ends
};
// A pin mark: the band's origin in its two low bits, the copy that made it above them (its start time to 4
// ms). A mark of the version before copies were named carries the origin alone, so its copy reads 0: no copy
// that runs.
struct TPinMark {
    TBandOrigin Origin = TBandOrigin::None;
    uint64_t Copy = 0; // the copy's value with its two low bits clear
};
constexpr uint64_t PinMarkCopyMask = ~uint64_t(3);
// A copy as every mark names it (the pin mark, the see-through record, a running copy's window): its start
// time to 4 ms, which leaves the pin mark's two low bits to the band's origin. The one encoding of a copy in
// a mark.
constexpr uint64_t MarkedCopy(uint64_t Copy) {
    return Copy & PinMarkCopyMask;
}
constexpr uint64_t EncodePinMark(TBandOrigin Origin, uint64_t Copy) {
    return Origin == TBandOrigin::None ? 0 : MarkedCopy(Copy) | uint64_t(Origin);
}
constexpr TPinMark DecodePinMark(uint64_t Value) {
    const auto origin = uint8_t(Value & 3);
    if (origin != uint8_t(TBandOrigin::ByPin) && origin != uint8_t(TBandOrigin::OwnChoice))
        return {};
    return {TBandOrigin(origin), MarkedCopy(Value)};
}
// True when the mark was made by the copy.
constexpr bool MadeBy(const TPinMark& Mark, uint64_t Copy) {
    return Mark.Origin != TBandOrigin::None && Mark.Copy == MarkedCopy(Copy);
}

// Whose a copy value (a pin mark's, a see-through record's) is, as this copy sees it: two values name the
// same copy when they agree to a pin mark's 4 ms. The one place a copy is judged to have ended.
enum class TCopyState : uint8_t { ThisCopy, Running, Ended };
constexpr bool SameCopy(uint64_t A, uint64_t B) {
    return MarkedCopy(A) == MarkedCopy(B);
}
template <typename TRuns> TCopyState CopyStateOf(uint64_t Copy, uint64_t ThisCopy, const TRuns& Runs) {
    if (SameCopy(Copy, ThisCopy))
        return TCopyState::ThisCopy;
    return Runs(Copy) ? TCopyState::Running : TCopyState::Ended;
}

// The opacities offered for a see-through window, in percent, from opaque down, and the alpha each sets.
inline constexpr int SeeThroughLevels[] = {100, 90, 80, 70, 60, 50};
// Rounded half up, as MulDiv(255, Percent, 100) rounds.
constexpr uint8_t AlphaOfLevel(int Percent) {
    return uint8_t((255 * Percent + 50) / 100);
}

// The layered-window attribute flags a look may carry (LWA_COLORKEY, LWA_ALPHA).
constexpr uint32_t ColourKeyFlag = 0x1, AlphaFlag = 0x2;

// A window's own look: its layered style bit and, when layered, its attributes. A window that is not
// layered has none: no key, full alpha, no flags.
struct TLook {
    bool Layered = false;
    uint32_t Key = 0; // a COLORREF, 24 bits
    uint8_t Alpha = 255;
    uint32_t Flags = 0;
    bool operator==(const TLook&) const = default;
};
// The record of a window's own look: the colour key in the low 24 bits, the alpha above it, the flags above
// that, the layered bit at 40 and bit 63 always set, so that a record is never 0, which reads as none.
constexpr uint64_t RecordPresent = uint64_t(1) << 63;
constexpr int AlphaShift = 24, FlagsShift = 32, LayeredShift = 40;
constexpr uint64_t EncodeOwnLook(const TLook& Look) {
    return RecordPresent | uint64_t(Look.Layered) << LayeredShift |
           uint64_t(Look.Flags & 0xFF) << FlagsShift | uint64_t(Look.Alpha) << AlphaShift |
           (Look.Key & 0xFFFFFF);
}
// Nothing for a value the program never writes: bits it leaves clear, flags no layered window has, or a
// window not layered with attributes.
constexpr std::optional<TLook> DecodeOwnLook(uint64_t Value) {
    constexpr uint64_t written = RecordPresent | uint64_t(1) << LayeredShift | uint64_t(0xFF) << FlagsShift |
                                 uint64_t(0xFF) << AlphaShift | 0xFFFFFF;
    if ((Value & RecordPresent) == 0 || (Value & ~written) != 0)
        return std::nullopt;
    TLook look;
    look.Layered = (Value >> LayeredShift & 1) != 0;
    look.Flags = uint32_t(Value >> FlagsShift & 0xFF);
    look.Alpha = uint8_t(Value >> AlphaShift);
    look.Key = uint32_t(Value & 0xFFFFFF);
    if ((look.Flags & ~(ColourKeyFlag | AlphaFlag)) != 0 || (!look.Layered && !(look == TLook{})))
        return std::nullopt;
    return look;
}

// The look the program gives a window whose own look is Own, at a level below 100 %: layered, the level's
// alpha, and the window's own colour key kept.
constexpr TLook SeeThroughLook(const TLook& Own, int Percent) {
    const uint32_t keyFlag = Own.Layered ? Own.Flags & ColourKeyFlag : 0;
    return {true, Own.Key, AlphaOfLevel(Percent), keyFlag | AlphaFlag};
}
// The look a window was left with by a give-back that could not finish: opaque, still layered, for a window
// that was not layered of its own.
constexpr TLook HalfGivenBackLook() {
    return {true, 0, 255, AlphaFlag};
}
// True when the window shows a look the program set over its own look Own: one of the levels below 100 %,
// or the opaque half of a give-back of a window that was not layered. The colour key counts only where the
// flags use it.
constexpr bool ShowsProgramsLook(const TLook& Shown, const TLook& Own) {
    const auto same = [&Shown](TLook Set) {
        if ((Set.Flags & ColourKeyFlag) == 0)
            Set.Key = Shown.Key;
        return Shown == Set;
    };
    for (const int level : SeeThroughLevels)
        if (level < 100 && same(SeeThroughLook(Own, level)))
            return true;
    return !Own.Layered && same(HalfGivenBackLook());
}
} // namespace Marks
