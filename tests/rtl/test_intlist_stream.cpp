// TIntList's stream format: exact bytes, round trips through memory and files, and damaged streams.
#include "IntListTestSupport.h"
#include "TempDir.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>

using Access = TIntListTestAccess;
using V = std::vector<int64_t>;
using Bytes = std::vector<uint8_t>;

namespace {

// Rewinds after writing, so that a load starts at the first byte.
TMemoryStream StreamOf(const Bytes& Data) {
    TMemoryStream s;
    s.WriteBuffer(Data.data(), int32_t(Data.size()));
    s.SetPosition(0);
    return s;
}

// Copies the whole buffer from its start, wherever the stream's position is.
Bytes ContentOf(TMemoryStream& S) {
    return Bytes(S.Memory(), S.Memory() + S.Size());
}

// The wire form of a count followed by values, little-endian.
Bytes Encode(int32_t Count, const V& Items) {
    // Count is written as given and never compared with the number of items, which lets the tests
    // build streams whose count lies. It becomes unsigned before the shifts, so 70000 gives 70 11
    // 01 00 and -1 gives four FF bytes.
    Bytes out;
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(Count) >> (8 * i)));
    for (int64_t item : Items)
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(uint64_t(item) >> (8 * i)));
    return out;
}

// Accepts the first Limit bytes, then refuses every write, as a full disk would.
class TLimitedStream : public TMemoryStream {
  public:
    explicit TLimitedStream(int32_t Limit) : FLimit(Limit) {}
    int32_t Write(const void* Buffer, int32_t Count) override {
        // With a limit of 23, a write of 8 at position 20 finds room for 3 and returns 3. At or
        // past the limit the room is 0, never negative.
        const int32_t room = std::max<int32_t>(0, FLimit - int32_t(Position()));
        return TMemoryStream::Write(Buffer, std::min(Count, room));
    }

  private:
    int32_t FLimit;
};

} // namespace

TEST(IntListStream, WritesTheDocumentedBytes) {
    TIntList list;
    TMemoryStream empty;
    list.SaveToStream(&empty);
    EXPECT_EQ(ContentOf(empty), (Bytes{0, 0, 0, 0}));

    AddAll(list, {1, -2});
    TMemoryStream s;
    list.SaveToStream(&s);
    // The count 2 comes first, then each value in eight bytes with the lowest first; -2 is FE
    // followed by seven FF.
    EXPECT_EQ(ContentOf(s), (Bytes{0x02, 0, 0,    0,    0x01, 0,    0,    0,    0,    0,
                                   0,    0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(IntListStream, RoundTripReadsOnlyItsOwnBytes) {
    // The last value is 4294967295, whose low half is all ones; read back through a signed 32-bit
    // type it would turn into -1.
    const V items = {5,
                     -5,
                     5,
                     0,
                     std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max(),
                     int64_t{1} << 40,
                     0xFFFFFFFF};
    TIntList source;
    AddAll(source, items);
    TMemoryStream s;
    s.WriteBuffer("ab", 2); // the format starts wherever the stream stands
    source.SaveToStream(&s);
    s.WriteBuffer("tail", 4);

    TIntList target;
    // One old entry makes the clearing at the start of a load visible as "<1>0" in the log.
    AddAll(target, {99});
    TNotifyLog log(target);
    s.SetPosition(2);
    target.LoadFromStream(&s);
    EXPECT_EQ(Values(target), items);
    // That is 2 + 4 + 64 = 70, right before "tail".
    EXPECT_EQ(s.Position(), 2 + 4 + 8 * int64_t(items.size()));
    EXPECT_EQ(log.Text, "<1>0<0>1<1>2<2>3<3>4<4>5<5>6<6>7<7>8");
    // The format carries values only, so loaded entries have no object.
    EXPECT_EQ(Access::Object(target, 0), nullptr);
}

TEST(IntListStream, CountIsReadFromAllFourBytes) {
    // 70,000 is 0x00011170: a count that needs the third byte.
    V items(70000);
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = int64_t(i) - 35000;
    TMemoryStream s = StreamOf(Encode(int32_t(items.size()), items));
    TIntList list;
    list.LoadFromStream(&s);
    // A reader that used only the lower two bytes would get 0x1170 and stop after 4464 values.
    EXPECT_EQ(list.Count(), 70000);
    EXPECT_EQ(list.Get(list.Count() - 1), items.back());
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(IntListStream, LoadAppliesTheListsMode) {
    struct Case {
        bool Sorted;
        TDuplicates Rule;
        V After;
        bool Raises;
    };
    // The stream brings 3, 1, 3, 2. Under dupError the second 3 raises, so 3 and 1 stay, in order,
    // and the 2 is never reached.
    const Case cases[] = {
        {false, dupError, {3, 1, 3, 2}, false},
        {true, dupIgnore, {1, 2, 3}, false},
        {true, dupAccept, {1, 2, 3, 3}, false},
        {true, dupError, {1, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Sorted) + "/" + std::to_string(c.Rule));
        TMemoryStream s = StreamOf(Encode(4, {3, 1, 3, 2}));
        TIntList list;
        // The mode is set before loading because it decides how each arriving value is added.
        list.SetSorted(c.Sorted);
        list.SetDuplicates(c.Rule);
        if (c.Raises) {
            EXPECT_THROW(list.LoadFromStream(&s), EStringListError);
            EXPECT_EQ(s.Position(), 4 + 3 * 8) << "the rest of the stream is left unread";
        } else {
            list.LoadFromStream(&s);
        }
        EXPECT_EQ(Values(list), c.After);
    }
}

TEST(IntListStream, DamagedStreamsKeepOnlyCompleteValues) {
    struct Case {
        const char* Name;
        Bytes Data;
        V After;
        bool Raises;
    };
    // The complete stream has 4 + 3 * 8 = 28 bytes. Cut to 25, it leaves five of the third value's
    // eight bytes, and such a partial value must not be stored.
    Bytes truncated = Encode(3, {7, 8, 9});
    truncated.resize(4 + 8 + 8 + 5); // the third value cut short
    // The lying count must cost only what arrives; were it trusted, the list would ask for 32 GiB.
    const Case cases[] = {
        {"no bytes", {}, {}, true},
        {"partial count", {1, 0, 0}, {}, true},
        {"count only", Encode(2, {}), {}, true},
        {"cut inside a value", truncated, {7, 8}, true},
        {"huge count", Encode(0x7FFFFFFF, {42}), {42}, true},
        {"zero count", Encode(0, {1}), {}, false},
        {"negative count", Encode(-1, {1}), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream s = StreamOf(c.Data);
        TIntList list;
        // The old entries must vanish in all cases, even when the count itself cannot be read: the
        // list is cleared before the first read.
        AddAll(list, {100, 200});
        if (c.Raises) {
            try {
                list.LoadFromStream(&s);
                ADD_FAILURE() << "no exception";
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message(), L"Stream read error");
            }
        } else {
            list.LoadFromStream(&s);
            // Zero and negative counts both mean no values, so the position stays right behind the
            // count.
            EXPECT_EQ(s.Position(), 4) << "no value is read";
        }
        EXPECT_EQ(Values(list), c.After);
        // No case stores more than two values, so a larger capacity would mean that memory was
        // reserved on the strength of the count.
        EXPECT_LE(Access::Capacity(list), 4);
    }
}

TEST(IntListStream, WriteFailureKeepsWhatWasWritten) {
    TIntList list;
    AddAll(list, {1, 2, 3});
    TNotifyLog log(list);
    // The last value only partly fits: no later write is left to fail in its place.
    TLimitedStream s(4 + 8 + 8 + 3);
    // The last write returns 3 instead of 8, and SaveToStream must turn that short count into an
    // exception.
    try {
        list.SaveToStream(&s);
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), L"Stream write error");
    }
    Bytes expected = Encode(3, {1, 2, 3});
    expected.resize(s.Size()); // the value that did not fit leaves the part that did
    EXPECT_EQ(ContentOf(s), expected);
    EXPECT_EQ(Values(list), (V{1, 2, 3}));
    EXPECT_EQ(log.Text, "");
}

TEST(IntListStream, FileRoundTrip) {
    // Declared first and so destroyed last: the file stream opened below is closed before the
    // directory is removed.
    TTempDir dir;
    // Characters outside ASCII take the name through the conversion between wide text and the file
    // system.
    const String name = dir.File(L"置顶-list.dat");
    TIntList source;
    AddAll(source, {-3, 1, 4, -1, 5});
    source.SaveToFile(name);
    source.Add(9);
    source.SaveToFile(name); // replaces the earlier, longer-lived content

    TIntList target;
    target.LoadFromFile(name);
    EXPECT_EQ(Values(target), (V{-3, 1, 4, -1, 5, 9}));
    TFileStream check(name, fmOpenRead);
    // Exactly 52 bytes, the count and six values, so nothing of the first save is left behind.
    EXPECT_EQ(check.Size(), 4 + 6 * 8);
}

TEST(IntListStream, FileErrorsLeaveTheListAlone) {
    TTempDir dir;
    const String missing = dir.File(L"missing.dat");
    const String noDir = dir.File(L"no-such-dir/list.dat");
    TIntList list;
    AddAll(list, {1, 2});
    TNotifyLog log(list);
    // The file is opened before the list is cleared, so a missing file costs no entries and
    // notifies nobody.
    EXPECT_THROW(list.LoadFromFile(missing), EFOpenError);
    EXPECT_THROW(list.SaveToFile(noDir), EFCreateError);
    EXPECT_EQ(Values(list), (V{1, 2}));
    EXPECT_EQ(log.Text, "");
    // Saving must not create the missing directory on its own.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(noDir)));
}
