// TIntList's stream format: exact bytes, round trips through memory and files, and damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "IntListTestSupport.h"
#include "TempDir.h"

using Access = TIntListTestAccess;
using V = std::vector<int64_t>;
using Bytes = std::vector<uint8_t>;

namespace {

TMemoryStream StreamOf(const Bytes& Data) {
    TMemoryStream S;
    S.WriteBuffer(Data.data(), static_cast<int32_t>(Data.size()));
    S.SetPosition(0);
    return S;
}

Bytes ContentOf(TMemoryStream& S) {
    return Bytes(S.Memory(), S.Memory() + S.Size());
}

// The wire form of a count followed by values, little-endian.
Bytes Encode(int32_t Count, const V& Items) {
    Bytes Out;
    for (int I = 0; I < 4; ++I)
        Out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(Count) >> (8 * I)));
    for (int64_t Item : Items)
        for (int I = 0; I < 8; ++I)
            Out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(Item) >> (8 * I)));
    return Out;
}

// Accepts the first Limit bytes, then refuses every write, as a full disk would.
class TLimitedStream : public TMemoryStream {
  public:
    explicit TLimitedStream(int32_t Limit) : FLimit(Limit) {}
    int32_t Write(const void* Buffer, int32_t Count) override {
        const int32_t Room = std::max<int32_t>(0, FLimit - static_cast<int32_t>(Position()));
        return TMemoryStream::Write(Buffer, std::min(Count, Room));
    }

  private:
    int32_t FLimit;
};

} // namespace

TEST(IntListStream, WritesTheDocumentedBytes) {
    TIntList List;
    TMemoryStream Empty;
    List.SaveToStream(&Empty);
    EXPECT_EQ(ContentOf(Empty), (Bytes{0, 0, 0, 0}));

    AddAll(List, {1, -2});
    TMemoryStream S;
    List.SaveToStream(&S);
    EXPECT_EQ(ContentOf(S), (Bytes{0x02, 0, 0,    0,    0x01, 0,    0,    0,    0,    0,
                                   0,    0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(IntListStream, RoundTripReadsOnlyItsOwnBytes) {
    const V Items = {5,
                     -5,
                     5,
                     0,
                     std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max(),
                     int64_t{1} << 40,
                     0xFFFFFFFF};
    TIntList Source;
    AddAll(Source, Items);
    TMemoryStream S;
    S.WriteBuffer("ab", 2); // the format starts wherever the stream stands
    Source.SaveToStream(&S);
    S.WriteBuffer("tail", 4);

    TIntList Target;
    AddAll(Target, {99});
    TNotifyLog Log(Target);
    S.SetPosition(2);
    Target.LoadFromStream(&S);
    EXPECT_EQ(Values(Target), Items);
    EXPECT_EQ(S.Position(), 2 + 4 + 8 * static_cast<int64_t>(Items.size()));
    EXPECT_EQ(Log.Text, "<1>0<0>1<1>2<2>3<3>4<4>5<5>6<6>7<7>8");
    EXPECT_EQ(Access::Object(Target, 0), nullptr);
}

TEST(IntListStream, CountIsReadFromAllFourBytes) {
    // 70,000 is 0x00011170: a count that needs the third byte.
    V Items(70000);
    for (size_t I = 0; I < Items.size(); ++I)
        Items[I] = static_cast<int64_t>(I) - 35000;
    TMemoryStream S = StreamOf(Encode(static_cast<int32_t>(Items.size()), Items));
    TIntList List;
    List.LoadFromStream(&S);
    EXPECT_EQ(List.Count(), 70000);
    EXPECT_EQ(List.Get(List.Count() - 1), Items.back());
    EXPECT_EQ(S.Position(), S.Size());
}

TEST(IntListStream, LoadAppliesTheListsMode) {
    struct Case {
        bool Sorted;
        TDuplicates Rule;
        V After;
        bool Raises;
    };
    const Case Cases[] = {
        {false, dupError, {3, 1, 3, 2}, false},
        {true, dupIgnore, {1, 2, 3}, false},
        {true, dupAccept, {1, 2, 3, 3}, false},
        {true, dupError, {1, 3}, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Sorted) + "/" + std::to_string(C.Rule));
        TMemoryStream S = StreamOf(Encode(4, {3, 1, 3, 2}));
        TIntList List;
        List.SetSorted(C.Sorted);
        List.SetDuplicates(C.Rule);
        if (C.Raises) {
            EXPECT_THROW(List.LoadFromStream(&S), EStringListError);
            EXPECT_EQ(S.Position(), 4 + 3 * 8) << "the rest of the stream is left unread";
        } else {
            List.LoadFromStream(&S);
        }
        EXPECT_EQ(Values(List), C.After);
    }
}

TEST(IntListStream, DamagedStreamsKeepOnlyCompleteValues) {
    struct Case {
        const char* Name;
        Bytes Data;
        V After;
        bool Raises;
    };
    Bytes Truncated = Encode(3, {7, 8, 9});
    Truncated.resize(4 + 8 + 8 + 5); // the third value cut short
    // The lying count must cost only what arrives; were it trusted, the list would ask for 32 GiB.
    const Case Cases[] = {
        {"no bytes", {}, {}, true},
        {"partial count", {1, 0, 0}, {}, true},
        {"count only", Encode(2, {}), {}, true},
        {"cut inside a value", Truncated, {7, 8}, true},
        {"huge count", Encode(0x7FFFFFFF, {42}), {42}, true},
        {"zero count", Encode(0, {1}), {}, false},
        {"negative count", Encode(-1, {1}), {}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMemoryStream S = StreamOf(C.Data);
        TIntList List;
        AddAll(List, {100, 200});
        if (C.Raises) {
            try {
                List.LoadFromStream(&S);
                ADD_FAILURE() << "no exception";
            } catch (const EReadError& E) {
                EXPECT_EQ(E.Message(), L"Stream read error");
            }
        } else {
            List.LoadFromStream(&S);
            EXPECT_EQ(S.Position(), 4) << "no value is read";
        }
        EXPECT_EQ(Values(List), C.After);
        EXPECT_LE(Access::Capacity(List), 4);
    }
}

TEST(IntListStream, WriteFailureKeepsWhatWasWritten) {
    TIntList List;
    AddAll(List, {1, 2, 3});
    TNotifyLog Log(List);
    // The last value only partly fits: no later write is left to fail in its place.
    TLimitedStream S(4 + 8 + 8 + 3);
    try {
        List.SaveToStream(&S);
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& E) {
        EXPECT_EQ(E.Message(), L"Stream write error");
    }
    Bytes Expected = Encode(3, {1, 2, 3});
    Expected.resize(S.Size()); // the value that did not fit leaves the part that did
    EXPECT_EQ(ContentOf(S), Expected);
    EXPECT_EQ(Values(List), (V{1, 2, 3}));
    EXPECT_EQ(Log.Text, "");
}

TEST(IntListStream, FileRoundTrip) {
    TTempDir Dir;
    const String Name = Dir.File(L"置顶-list.dat");
    TIntList Source;
    AddAll(Source, {-3, 1, 4, -1, 5});
    Source.SaveToFile(Name);
    Source.Add(9);
    Source.SaveToFile(Name); // replaces the earlier, longer-lived content

    TIntList Target;
    Target.LoadFromFile(Name);
    EXPECT_EQ(Values(Target), (V{-3, 1, 4, -1, 5, 9}));
    TFileStream Check(Name, fmOpenRead);
    EXPECT_EQ(Check.Size(), 4 + 6 * 8);
}

TEST(IntListStream, FileErrorsLeaveTheListAlone) {
    TTempDir Dir;
    const String Missing = Dir.File(L"missing.dat");
    const String NoDir = Dir.File(L"no-such-dir/list.dat");
    TIntList List;
    AddAll(List, {1, 2});
    TNotifyLog Log(List);
    EXPECT_THROW(List.LoadFromFile(Missing), EFOpenError);
    EXPECT_THROW(List.SaveToFile(NoDir), EFCreateError);
    EXPECT_EQ(Values(List), (V{1, 2}));
    EXPECT_EQ(Log.Text, "");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(NoDir)));
}
