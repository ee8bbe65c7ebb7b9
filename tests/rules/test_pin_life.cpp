// A pin's life, one order of events a row: what each event, seen as the keeper sees it, must yield. The
// orders include those Wine never produces: a queued request that runs after messages sent later, requests
// that land together when a hung window wakes, a pin that lands after its unpin, two copies at one window.
#include "PinLife.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace PinLife;
using Marks::TBandOrigin;

namespace {
// Seen: the copy sees a window it has not pinned, on a refresh or a toggle of another window.
enum class TEvent { Pin, Unpin, Look, Answer, AnswerHeld, Seen };

// One event in a window's life, as seen by one copy, and what it must decide.
struct TStep {
    TEvent Event;
    // Milliseconds on the story's own clock. Only Look and the two answers pass it to the rule;
    // for the other events it just places the step in the story.
    uint64_t Now;
    // The band as seen at this step, set by the story and not worked out from earlier requests.
    // That is how a row can let a request land late, or never.
    bool InBand;
    // The whole set of acts expected, compared for equality, so an extra act fails the step just
    // as a lacking one does.
    uint16_t Acts;
    TPinChange Change = TPinChange::None;
    // What the toggle of a window not pinned here sees besides the band, and whether the mark is still ours.
    TMarkOwner Owner = TMarkOwner::None;
    // Used, like Owner, only by a Pin step; the other events do not read it.
    TBandOrigin MarkedOrigin = TBandOrigin::None;
    // Used only by Look and the two answers, which pass it on as the last member of what was seen.
    bool OurMark = true;
};

struct TStory {
    const char* Name;
    // Steps build on each other: the pin's record and the remembered demotions carry over from one
    // to the next, so inserting or moving a step can change what later ones must expect.
    std::vector<TStep> Steps;
};

// Plays a story through the rule as the keeper would feed it: the pin's record lives from the decision that
// records it to the one that drops it, and the demotion memory is the copy's.
void Play(const TStory& Story) {
    SCOPED_TRACE(Story.Name);
    constexpr uint64_t window = 0x10001;
    // Play never writes to this record itself. The rule's functions keep their state in it, and
    // the flag below tells whether it currently counts.
    TPin pin;
    bool pinned = false;
    TDemotions demotions;
    for (size_t i = 0; i < Story.Steps.size(); ++i) {
        const TStep& step = Story.Steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        // A window seen out of the band has carried out any demotion asked of it. With a single
        // window in the story, the predicate can say yes to everything. This has to come before
        // the event: an Unpin seen out of the band must first clear old requests and then remember
        // its own, which a later Pin may still find pending.
        if (!step.InBand)
            demotions.ForgetLanded([](uint64_t) { return true; });
        TDecision decision;
        switch (step.Event) {
        case TEvent::Pin:
        case TEvent::Unpin:
            // A story that gets its toggles wrong is stopped here. The assertion returns from Play
            // alone, so the remaining stories still run.
            ASSERT_EQ(pinned, step.Event == TEvent::Unpin) << "the story toggles a window it has not";
            if (pinned) {
                decision = UnpinAsked(pin);
            } else {
                // A pending demotion is what tells a band left over from our own pin from one the
                // window chose. With the band showing, no mark and nothing pending, the pin is
                // PinnedOwn; with a demotion pending it is Pinned.
                const TUnpinnedLook look{step.InBand, step.Owner, step.MarkedOrigin,
                                         demotions.Pending(window)};
                decision = PinAsked(look, pin);
            }
            break;
        case TEvent::Seen:
            // Seen asks nothing of the rule and leaves the decision empty. Its effect is the
            // forgetting above, when the window is out of the band.
            ASSERT_FALSE(pinned);
            break;
        case TEvent::Look:
            ASSERT_TRUE(pinned);
            // The middle value says the handle still belongs to the window that was pinned. It is
            // true throughout the stories; a handle taken over has a test of its own.
            decision = Looked({step.InBand, true, step.OurMark}, pin, step.Now);
            break;
        case TEvent::Answer:
        case TEvent::AnswerHeld:
            ASSERT_TRUE(pinned);
            // AnswerHeld differs from Answer only in the last argument, under which a departure is
            // not put back.
            decision =
                Answered({step.InBand, true, step.OurMark}, pin, step.Now, step.Event == TEvent::AnswerHeld);
            break;
        }
        EXPECT_EQ(decision.Acts, step.Acts);
        EXPECT_EQ(int(decision.Change), int(step.Change));
        // This also covers the toggle that ends an ended copy's pin, which asks the window out of
        // the band without any record having existed here.
        if (decision.Has(AskNormal))
            demotions.Remember(window);
        if (decision.Has(Record)) {
            // A new pin replaces the earlier request to leave. Whose band it is now stands in the
            // pin's record, so the memory is no longer needed.
            demotions.Forget(window);
            pinned = true;
        }
        // The contents of pin stay as they were; only the flag changes, and the next Pin step
        // hands the same object to PinAsked.
        if (decision.Has(Drop))
            pinned = false;
    }
}

// PinnedOwn differs only in the mark. The band is asked for in both cases, even where the window
// already shows it.
constexpr uint16_t Pinned = MarkByPin | AskBand | Record;
constexpr uint16_t PinnedOwn = MarkOwnChoice | AskBand | Record;
// The band is given up only when it came from the pin. UnpinnedOwn lacks AskNormal, so a window
// that was on top by its own choice stays there.
constexpr uint16_t Unpinned = AskNormal | Drop | Unmark;
constexpr uint16_t UnpinnedOwn = Drop | Unmark;
// There is no Record, since the pin is still held. The mark is written as ByPin even for a window
// that began with its own band: having left that band, it is now there because of the pin, and a
// later unpin takes it out.
constexpr uint16_t PutBack = MarkByPin | AskBand;
constexpr TPinChange Toggled = TPinChange::Toggled, LetGo = TPinChange::LetGo, Refused = TPinChange::Refused;
constexpr uint64_t S = 1000; // a second
} // namespace

// The refusal is timed from the first answer, not from the pin. With the pin at 0 and the first
// answer at 810, the answer at 2809 is 1999 ms later and decides nothing, although the pin is
// older than two seconds; the one at 2810 completes the 2000 ms and refuses. A Look out of the
// band yields only a probe, so a window that does not answer is not refused.
TEST(PinLife, OneCopyAtOneWindowInEveryOrderOfEvents) {
    // In the row of departures the window is put back at 3, 5, 7 and 9 seconds, and the fifth
    // departure, answered at 11, lets it go. The held answer at 2 seconds uses up none of the
    // four. Each put-back is followed by a Look that sees the band again; where that is lacking,
    // as in the last story, an answer out of the band yields nothing because the request is still
    // on its way.
    const TStory stories[] = {
        {"pinned, confirmed, unpinned",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, true, 0},
          {TEvent::Unpin, 2 * S, true, Unpinned, Toggled}}},
        {"on top of its own: its band outlives the pin",
         {{TEvent::Pin, 0, true, PinnedOwn, Toggled}, {TEvent::Unpin, 1 * S, true, UnpinnedOwn, Toggled}}},
        {"Windows' order: the request runs after the probes sent later; nothing is decided until the band "
         "shows",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 800, false, Probe},
          {TEvent::Answer, 810, false, 0},
          {TEvent::Look, 1600, false, Probe},
          {TEvent::Answer, 1610, false, 0},
          {TEvent::Look, 2400, true, 0},
          {TEvent::Answer, 2500, true, 0},
          {TEvent::Unpin, 3 * S, true, Unpinned, Toggled}}},
        {"a window that answers for two seconds and never takes the band refuses it",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 800, false, Probe},
          {TEvent::Answer, 810, false, 0},
          {TEvent::Answer, 2809, false, 0},
          {TEvent::Answer, 2810, false, Drop | Unmark | Say, Refused}}},
        {"a hung window: unpinned, pinned again long after, both requests land when it wakes, unpinned again",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, true, 0},
          {TEvent::Unpin, 2 * S, true, Unpinned, Toggled},
          // Still in the band a minute later: the unpin has not landed, so the band is ours, not its own.
          {TEvent::Pin, 62 * S, true, Pinned, Toggled},
          {TEvent::Look, 63 * S, true, 0},
          {TEvent::Unpin, 64 * S, true, Unpinned, Toggled}}},
        {"a pin that lands after its unpin is taken for ours at the next pin",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Unpin, 10, false, Unpinned, Toggled},
          {TEvent::Pin, 30 * S, true, Pinned, Toggled},
          {TEvent::Unpin, 31 * S, true, Unpinned, Toggled}}},
        {"an unpin seen carried out leaves a later band to the window's own choice",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Unpin, 1 * S, true, Unpinned, Toggled},
          {TEvent::Pin, 2 * S, false, Pinned, Toggled},
          {TEvent::Unpin, 3 * S, true, Unpinned, Toggled},
          {TEvent::Seen, 4 * S, false, 0},
          // then on top by its own program's choice
          {TEvent::Pin, 5 * S, true, PinnedOwn, Toggled}}},
        {"departures soon after each put-back: the fifth in a row lets go; a hold puts nothing back",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, true, 0},
          {TEvent::Look, 2 * S, false, Probe},
          {TEvent::AnswerHeld, 2 * S, false, 0},
          {TEvent::Answer, 3 * S, false, PutBack},
          {TEvent::Look, 4 * S, true, 0},
          {TEvent::Look, 5 * S, false, Probe},
          {TEvent::Answer, 5 * S, false, PutBack},
          {TEvent::Look, 6 * S, true, 0},
          {TEvent::Look, 7 * S, false, Probe},
          {TEvent::Answer, 7 * S, false, PutBack},
          {TEvent::Look, 8 * S, true, 0},
          {TEvent::Look, 9 * S, false, Probe},
          {TEvent::Answer, 9 * S, false, PutBack},
          {TEvent::Look, 10 * S, true, 0},
          {TEvent::Look, 11 * S, false, Probe},
          {TEvent::Answer, 11 * S, false, Drop | Unmark, LetGo}}},
        {"a window that stayed back for the memory's time starts its row afresh",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, true, 0},
          {TEvent::Look, 2 * S, false, Probe},
          {TEvent::Answer, 2 * S, false, PutBack},
          {TEvent::Look, 3 * S, true, 0},
          {TEvent::Look, 3 * S + ReturnMemoryMs, false, Probe},
          {TEvent::Answer, 3 * S + ReturnMemoryMs, false, PutBack}}},
        {"a window that left a band of its own is put back, and from then on its band goes with the pin",
         {{TEvent::Pin, 0, true, PinnedOwn, Toggled},
          {TEvent::Look, 500, true, 0},
          {TEvent::Look, 1 * S, false, Probe},
          {TEvent::Answer, 1 * S, false, PutBack},
          {TEvent::Look, 2 * S, true, 0},
          {TEvent::Unpin, 3 * S, true, Unpinned, Toggled}}},
        {"a put-back not yet landed is not asked again",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, true, 0},
          {TEvent::Look, 2 * S, false, Probe},
          {TEvent::Answer, 2 * S, false, PutBack},
          {TEvent::Look, 3 * S, false, Probe},
          {TEvent::Answer, 3 * S, false, 0}}},
    };
    // Each story starts with a fresh record and an empty memory, so their order does not matter.
    for (const TStory& story : stories)
        Play(story);
}

// Losing the mark settles the matter whether or not the window is in the band. The decision is
// Drop alone: without Unmark, because the mark there now is another copy's, and without AskNormal
// or AskBand, because the band is no longer this copy's to change.
TEST(PinLife, TwoCopiesAtOneWindowAgreeOnWhoseItIs) {
    // On a Pin the mark's owner decides. A running copy's mark passes on its origin, so a band
    // that came from that copy's pin is not mistaken for the window's own. An ended copy's mark on
    // a window in the band turns the toggle into an unpin, with AskNormal only if the origin is
    // ByPin; there is no Drop, as nothing was recorded here. Out of the band, an ended copy's mark
    // is ignored.
    const TStory stories[] = {
        {"the first copy's look after the second pinned: its mark is gone, the window is let go, never put "
         "back",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, true, 0},
          {TEvent::Look, 2 * S, true, Drop, LetGo, TMarkOwner::None, TBandOrigin::None, false}}},
        {"the second pinned and unpinned before the first looked: out of the band, without its mark, let go",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, true, 0},
          {TEvent::Look, 2 * S, false, Drop, LetGo, TMarkOwner::None, TBandOrigin::None, false}}},
        {"the mark taken over while an answer was on its way",
         {{TEvent::Pin, 0, false, Pinned, Toggled},
          {TEvent::Look, 1 * S, false, Probe},
          {TEvent::Answer, 1 * S, false, Drop, LetGo, TMarkOwner::None, TBandOrigin::None, false}}},
        {"the second copy at a window a running copy pinned: its band is the first copy's doing, so ours to "
         "end",
         {{TEvent::Pin, 0, true, Pinned, Toggled, TMarkOwner::RunningCopy, TBandOrigin::ByPin},
          {TEvent::Unpin, 1 * S, true, Unpinned, Toggled}}},
        {"the second copy at a window on top of its own that a running copy pinned: its band stays its own",
         {{TEvent::Pin, 0, true, PinnedOwn, Toggled, TMarkOwner::RunningCopy, TBandOrigin::OwnChoice},
          {TEvent::Unpin, 1 * S, true, UnpinnedOwn, Toggled}}},
        {"a toggle of a window an ended copy pinned is the unpin its line offered",
         {{TEvent::Pin, 0, true, AskNormal | Unmark, Toggled, TMarkOwner::EndedCopy, TBandOrigin::ByPin},
          // not recorded: the next press pins it afresh
          {TEvent::Pin, 1 * S, false, Pinned, Toggled}}},
        {"an ended copy's pin of a window on top of its own: the unpin leaves its band",
         {{TEvent::Pin, 0, true, Unmark, Toggled, TMarkOwner::EndedCopy, TBandOrigin::OwnChoice}}},
        {"an ended copy's mark on a window out of the band says nothing: pinned afresh",
         {{TEvent::Pin, 0, false, Pinned, Toggled, TMarkOwner::EndedCopy, TBandOrigin::ByPin}}},
    };
    for (const TStory& story : stories)
        Play(story);
}

TEST(PinLife, AHandleTakenOverIsForgottenAndNothingOfTheStrangerIsTouched) {
    TPin pin;
    // The default look is out of the band, unmarked and with no demotion pending, which gives an
    // ordinary pin to work on.
    ASSERT_TRUE(PinAsked({}, pin).Has(Record));
    for (const bool inBand : {false, true}) {
        // The second value, false, says that the handle now names another window. This outweighs
        // the band and the mark, so both band states must give the same decision.
        const TDecision looked = Looked({inBand, false, false}, pin, 1 * S);
        // Drop without Unmark or AskNormal: the record goes, but no request is made of the window
        // that now has the handle.
        EXPECT_EQ(looked.Acts, Drop);
        EXPECT_EQ(int(looked.Change), int(TPinChange::Forgotten));
        // A probe's answer leaves the stranger to the check.
        EXPECT_EQ(Answered({inBand, false, true}, pin, 1 * S, false), TDecision{});
    }
}

TEST(PinLife, ARefusalKeepsTheRegistryAsItWasAndIsSaid) {
    const struct {
        // PinRefused takes first whether access was denied and then whether the window still
        // exists. A closed window gives an empty decision, so there is no message about a window
        // that is gone. A refused put-back ends the pin as LetGo without Say.
        const char* Name;
        TDecision Decision;
        TDecision Expected;
    } rows[] = {
        {"a pin refused for rights", PinRefused(true, true), {Say, Refused, TRefusal::AccessDenied}},
        {"a pin refused otherwise", PinRefused(false, true), {Say, Refused, TRefusal::KeptItsBand}},
        {"a pin of a closed window, or of no window", PinRefused(true, false), {}},
        // The window stays pinned: its line keeps offering the unpin, which is what the screen shows.
        {"an unpin refused for rights", UnpinRefused(true), {Say, Refused, TRefusal::AccessDenied}},
        {"a put-back refused", PutBackRefused(), {Drop | Unmark, LetGo}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Decision.Acts, row.Expected.Acts);
        EXPECT_EQ(int(row.Decision.Change), int(row.Expected.Change));
        // The reason has a meaning only together with Say; for the silent decisions it is left
        // unchecked.
        if (row.Expected.Has(Say)) {
            EXPECT_EQ(int(row.Decision.Refusal), int(row.Expected.Refusal));
        }
    }
}

TEST(PinLife, AnEarlierCopysPinIsTakenUpOnlyWhereItIsStillTrueAndOurs) {
    const struct {
        const char* Name;
        // Set whenever the window carries a mark value, even an unreadable one. It separates the
        // two rows without an owner: no mark is left alone, while a value no copy writes is
        // removed.
        bool Marked;
        TMarkOwner Owner;
        bool InBand;
        TTakeUp Expected;
    } rows[] = {
        {"no mark", false, TMarkOwner::None, true, TTakeUp::Leave},
        {"this copy's", true, TMarkOwner::ThisCopy, true, TTakeUp::Leave},
        {"a running copy's", true, TMarkOwner::RunningCopy, true, TTakeUp::Leave},
        {"a running copy's out of the band is its own to look at", true, TMarkOwner::RunningCopy, false,
         TTakeUp::Leave},
        {"an ended copy's in the band", true, TMarkOwner::EndedCopy, true, TTakeUp::TakeUp},
        {"an ended copy's out of the band", true, TMarkOwner::EndedCopy, false, TTakeUp::RemoveMark},
        {"a value no copy writes", true, TMarkOwner::None, true, TTakeUp::RemoveMark},
    };
    // Of all the combinations, only an ended copy's mark on a window still in the band is taken
    // up. Marks of running copies, this one included, are left in place whatever the band.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(int(TakeUpOf(row.Marked, row.Owner, row.InBand)), int(row.Expected));
    }
    // Taken up: seen in the band now, its own band as marked, and a departure is put back like any pin's.
    TPin pin = TakenUp(TBandOrigin::OwnChoice, 5 * S);
    // The origin in the mark is the only source for this, since this copy did not see how the
    // window came into the band.
    EXPECT_TRUE(pin.BandIsItsOwn);
    // UnpinAsked only decides. The record stays usable, and the lines below go on with the same
    // pin.
    EXPECT_EQ(UnpinAsked(pin).Acts, UnpinnedOwn);
    EXPECT_EQ(Looked({false, true, true}, pin, 6 * S).Acts, Probe);
    // The first answer already puts the window back, because a pin taken up counts as seen in the
    // band. A new pin never seen there would get no act from its first answer and start the
    // two-second wait instead.
    EXPECT_EQ(Answered({false, true, true}, pin, 6 * S, false).Acts, PutBack);
    // The put-back changed the record: from here an unpin would ask the window out of the band,
    // unlike the one three lines up.
    EXPECT_FALSE(pin.BandIsItsOwn);
    EXPECT_EQ(UnpinAsked(TakenUp(TBandOrigin::ByPin, 0)).Acts, Unpinned);
}

TEST(PinLife, ADemotionIsRememberedUntilSeenCarriedOutNotForAFixedTime) {
    TDemotions demotions;
    demotions.Remember(1);
    demotions.Remember(2);
    demotions.Remember(1);
    // Window 1 was remembered twice but is held once, so a single Forget is enough to clear it.
    EXPECT_EQ(demotions.Count(), 2u);
    // However many windows are asked out meanwhile, none is overwritten.
    for (uint64_t window = 100; window < 200; ++window)
        demotions.Remember(window);
    EXPECT_TRUE(demotions.Pending(1));
    // The predicate answers whether a window's demotion has landed, and those it says yes to are
    // removed. Here that is windows 100 to 199, while 1 and 2 stay pending however long ago they
    // were asked.
    demotions.ForgetLanded([](uint64_t Window) { return Window >= 100; });
    EXPECT_TRUE(demotions.Pending(1));
    EXPECT_TRUE(demotions.Pending(2));
    EXPECT_FALSE(demotions.Pending(100));
    // Forget removes one window whether or not its demotion was seen to land, and leaves the
    // others as they are.
    demotions.Forget(1);
    EXPECT_FALSE(demotions.Pending(1));
    EXPECT_TRUE(demotions.Pending(2));
}
