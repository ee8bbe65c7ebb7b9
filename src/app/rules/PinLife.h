// The life of a pin, decided from what is seen of the window and nothing else: asked for, confirmed,
// departed, put back, let go, taken up, unpinned. The keeper asks the system, feeds what it saw in here and
// carries out what comes back; every order of events Windows can produce is decided here, where a table can
// try it.
//
// Three things hold whatever the order:
// - The mark owns the pin. A window is kept only while it bears this copy's mark: a copy that writes its own
//   mark over ours (a second copy pinning the window) has taken it over, and we let it go without a fight.
// - A request is remembered until it is seen carried out. A window asked out of the band and seen still in it
//   is there by our doing, however long the window takes to run its queue (a hung window); it is never taken
//   for one on top by its own choice.
// - Nothing is faked: a request the system refuses leaves the registry as it was and is said.
#pragma once
#include "Marks.h"
#include <cstdint>
#include <vector>

// Why the registry changed for a window.
enum class TPinChange : uint8_t {
    None,
    Toggled,   // a toggle pinned or unpinned it, or unpinned it with a window of its owner tree
    Forgotten, // it closed, or its handle is now another window's
    LetGo,     // it kept leaving the band, refused to come back, or another copy took its pin over
    Refused,   // a request the window or the system did not take: the registry is as it was
};
// What a refused request is put down to.
enum class TRefusal : uint8_t {
    AccessDenied, // the system refused it: a program with higher rights owns the window, or its pin
    KeptItsBand,  // the window answers messages yet stays out of the band
    NotAnswering, // the window is the system's stand-in for a window that does not answer
};

namespace PinLife {
// Whose mark a window bears, as far as this copy can tell.
enum class TMarkOwner : uint8_t {
    None,        // no mark, or a value no copy writes
    ThisCopy,    //
    RunningCopy, // another copy that still runs: the pin is its own
    EndedCopy,   // a copy that no longer runs (the version before copies were named counts as one)
};

// What to do, as flags: the keeper carries them out in this order (the mark before the request, so that a
// window in the band by our doing always bears it; the registry after the request, which the user waits for).
enum TAct : uint16_t {
    MarkByPin = 1 << 0, // write this copy's mark: put into the band by the program
    MarkOwnChoice =
        1 << 1,         // write this copy's mark: on top by its own choice, its band stays when the pin ends
    AskBand = 1 << 2,   // ask for the topmost band
    AskNormal = 1 << 3, // ask for the normal band
    Record = 1 << 4,    // the window is pinned here from now on
    Drop = 1 << 5,      // the window is pinned here no longer
    Unmark = 1 << 6,    // take the mark away
    Probe = 1 << 7,     // ask the window whether its thread runs
    Say = 1 << 8,       // tell the user why the request was refused
};
struct TDecision {
    uint16_t Acts = 0;
    TPinChange Change = TPinChange::None;
    TRefusal Refusal = TRefusal::KeptItsBand;
    bool Has(TAct Act) const { return (Acts & Act) != 0; }
    bool operator==(const TDecision&) const = default;
};

// A window that leaves the band again within ReturnMemoryMs of coming back is let go at its
// DeparturesToLetGo-th such departure in a row; one that stays that long starts afresh.
constexpr unsigned DeparturesToLetGo = 5;
constexpr uint64_t ReturnMemoryMs = 10000;
// A window that goes on answering messages for this long after a request, and still is not in the band,
// refuses it. A busy or hung window answers nothing, so its request waits for it as long as it takes.
constexpr uint64_t RefuseAfterMs = 2000;

// What is known of one window pinned here.
struct TPin {
    // On top by its own program's choice when it was pinned, and not since put back here: the pin's end
    // leaves its band alone.
    bool BandIsItsOwn = false;
    bool Awaited = true;        // a request for the band (the pin, or a put-back) not yet seen carried out
    bool Confirmed = false;     // seen in the band since it was pinned
    bool Departed = false;      // seen out of the band after being in it; counted once it answers
    unsigned Departures = 0;    // departures in a row, each soon after the window came back
    uint64_t BackAt = 0;        // when the window was last seen back in the band
    uint64_t FirstAnswerAt = 0; // the first answer since the awaited request; 0: none yet

    // The window shows the band: an awaited request has landed.
    void Back(uint64_t Now) {
        Departed = false;
        if (!Awaited)
            return;
        Awaited = false;
        Confirmed = true;
        FirstAnswerAt = 0;
        BackAt = Now;
    }
};

// What a toggle sees of a window not pinned here before it asks for anything.
struct TUnpinnedLook {
    bool InBand = false;
    TMarkOwner Owner = TMarkOwner::None;
    Marks::TBandOrigin MarkedOrigin = Marks::TBandOrigin::None;
    // This copy asked the window out of the band and has not seen it leave yet.
    bool Demoting = false;
};

// A toggle of a window not pinned here. In the band by the pin of a copy that has ended it is taken up and
// unpinned, as the line offered (its own band kept, as its mark says); any other window is pinned, keeping a
// band it holds by its own choice. Pin is the record to keep when the decision records the window.
inline TDecision PinAsked(const TUnpinnedLook& Look, TPin& Pin) {
    const bool markedOwnChoice = Look.MarkedOrigin == Marks::TBandOrigin::OwnChoice;
    if (Look.InBand && Look.Owner == TMarkOwner::EndedCopy)
        return {uint16_t((markedOwnChoice ? 0 : AskNormal) | Unmark), TPinChange::Toggled};
    // A band given by any copy's pin, or one this copy's unpin has not taken away yet, is ours to take back;
    // a band the window held of its own when another copy pinned it stays its own.
    const bool ownChoice =
        Look.InBand && !Look.Demoting && (Look.Owner == TMarkOwner::None || markedOwnChoice);
    Pin = {};
    Pin.BandIsItsOwn = ownChoice;
    return {uint16_t((ownChoice ? MarkOwnChoice : MarkByPin) | AskBand | Record), TPinChange::Toggled};
}

// A toggle of a window pinned here, or an unpin with a window of its owner tree. A window on top by its own
// program's choice when it was pinned keeps its band: the pin only leaves the registry.
inline TDecision UnpinAsked(const TPin& Pin) {
    return {uint16_t((Pin.BandIsItsOwn ? 0 : AskNormal) | Drop | Unmark), TPinChange::Toggled};
}

// The system refused a request at once. A refused pin leaves the window as it was, said only of a window that
// still exists (F8 with nothing in front asks for the null handle); a refused unpin or put-back keeps what
// the registry had, and the user hears why.
inline TDecision PinRefused(bool AccessDenied, bool Alive) {
    if (!Alive)
        return {};
    return {Say, TPinChange::Refused, AccessDenied ? TRefusal::AccessDenied : TRefusal::KeptItsBand};
}
inline TDecision UnpinRefused(bool AccessDenied) {
    return {Say, TPinChange::Refused, AccessDenied ? TRefusal::AccessDenied : TRefusal::KeptItsBand};
}

// What the check sees of a window pinned here.
struct TPinnedLook {
    bool InBand = false;
    bool SameWindow = true; // the handle is still the window pinned here
    bool OurMark = true;    // the window still bears this copy's mark
};

// The check's look. A handle now of another window is forgotten, and no stranger is put on top or unmarked; a
// window that bears another copy's mark, or none, has been taken over or let go by someone else and is let go
// here, its mark left alone. Out of the band, nothing is decided before the window answers: a busy or hung
// window is neither pushed again nor given up.
inline TDecision Looked(const TPinnedLook& Look, TPin& Pin, uint64_t Now) {
    if (!Look.SameWindow)
        return {Drop, TPinChange::Forgotten};
    if (!Look.OurMark)
        return {Drop, TPinChange::LetGo};
    if (Look.InBand) {
        Pin.Back(Now);
        return {};
    }
    if (!Pin.Awaited)
        Pin.Departed = true;
    return {Probe};
}

// The window answered a probe: its thread runs. Departed, it is put back once, or let go after a row of quick
// departures; awaited and still out after answering for RefuseAfterMs, it refuses the request. While
// put-backs are held (the user points at a window) a departure waits for the next check.
inline TDecision Answered(const TPinnedLook& Look, TPin& Pin, uint64_t Now, bool PutBacksHeld) {
    if (!Look.SameWindow)
        return {};
    if (!Look.OurMark)
        return {Drop, TPinChange::LetGo};
    if (Look.InBand) {
        Pin.Back(Now);
        return {};
    }
    if (Pin.Departed) {
        if (PutBacksHeld)
            return {};
        Pin.Departed = false;
        Pin.Departures = Pin.Departures > 0 && Now - Pin.BackAt < ReturnMemoryMs ? Pin.Departures + 1 : 1;
        if (Pin.Departures >= DeparturesToLetGo)
            return {uint16_t(Drop | Unmark), TPinChange::LetGo};
        // One request a departure: until the window is seen back it is awaited, never asked again. A window
        // that left a band of its own and is put back is in the band by our doing from now on.
        Pin.Awaited = true;
        Pin.FirstAnswerAt = 0;
        Pin.BandIsItsOwn = false;
        return {uint16_t(MarkByPin | AskBand)};
    }
    if (!Pin.Awaited)
        return {};
    // The thread runs, so it has had the request since its first answer; one that goes on running without
    // taking it refuses it.
    if (Pin.FirstAnswerAt == 0) {
        Pin.FirstAnswerAt = Now;
        return {};
    }
    if (Now - Pin.FirstAnswerAt < RefuseAfterMs)
        return {};
    if (Pin.Confirmed)
        return {uint16_t(Drop | Unmark), TPinChange::LetGo};
    return {uint16_t(Drop | Unmark | Say), TPinChange::Refused, TRefusal::KeptItsBand};
}

// A put-back the system refused: the window is let go, its mark with it.
inline TDecision PutBackRefused() {
    return {uint16_t(Drop | Unmark), TPinChange::LetGo};
}

// What a look at a window not pinned here finds of an earlier copy's pin (at the start, a refresh, a
// selected line). Only a pin of a copy that has ended, on a window still in the band, is taken up, and only
// when this copy can write its own mark over it (it cannot on a window of higher rights, nor over a mark of a
// copy with higher rights): a pin it could not unpin is not offered as its own. A mark on a window out of the
// band, or a value no copy writes, is anyone's and is removed.
enum class TTakeUp : uint8_t { Leave, RemoveMark, TakeUp };
inline TTakeUp TakeUpOf(bool Marked, TMarkOwner Owner, bool InBand) {
    if (!Marked || Owner == TMarkOwner::ThisCopy || Owner == TMarkOwner::RunningCopy)
        return TTakeUp::Leave;
    if (Owner == TMarkOwner::None || !InBand)
        return TTakeUp::RemoveMark;
    return TTakeUp::TakeUp;
}
// The record of a window taken up: seen in the band just now, its own band as its mark says.
inline TPin TakenUp(Marks::TBandOrigin MarkedOrigin, uint64_t Now) {
    TPin pin;
    pin.BandIsItsOwn = MarkedOrigin == Marks::TBandOrigin::OwnChoice;
    pin.Back(Now);
    return pin;
}

// Windows this copy asked out of the band and has not yet seen out of it. Each is remembered until it is seen
// out of the band, or is gone, or is pinned again, never for a fixed time: a hung window runs its queue when
// it wakes, however late.
class TDemotions {
  public:
    void Remember(uint64_t Window) {
        if (!Pending(Window))
            FWindows.push_back(Window);
    }
    void Forget(uint64_t Window) { std::erase(FWindows, Window); }
    bool Pending(uint64_t Window) const {
        for (const uint64_t window : FWindows)
            if (window == Window)
                return true;
        return false;
    }
    // Forgets every window the caller sees carried out (out of the band) or gone.
    template <typename TLanded> void ForgetLanded(TLanded Landed) { std::erase_if(FWindows, Landed); }
    size_t Count() const { return FWindows.size(); }

  private:
    std::vector<uint64_t> FWindows;
};
} // namespace PinLife
