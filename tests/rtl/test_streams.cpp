// The streams: plain and exact transfers, the stream in memory, and the file stream's modes and errors.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "Streams.h"
#include "TempDir.h"

namespace {

template <class E> String MessageOf(const std::function<void()>& Op) {
    try {
        Op();
    } catch (const E& Error) {
        return Error.Message();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// The file errors end in the system's own text, which differs between systems: check what is ours.
void ExpectFileMessage(const String& Message, const String& Lead, const String& FullPath) {
    const String Prefix = Lead + L" \"" + FullPath + L"\". ";
    ASSERT_EQ(Message.substr(0, Prefix.size()), Prefix) << StringToUtf8(Message);
    const String Reason = Message.substr(Prefix.size());
    EXPECT_FALSE(Reason.empty());
    EXPECT_EQ(Reason.find_first_of(L"\r\n"), String::npos) << StringToUtf8(Reason);
}

} // namespace

TEST(MemoryStream, PlainAndExactTransfers) {
    TMemoryStream S;
    EXPECT_EQ(S.Write("abcdef", 6), 6);
    S.SetPosition(4);
    char Buffer[8] = {};
    EXPECT_EQ(S.Read(Buffer, 8), 2);
    EXPECT_EQ(std::string(Buffer, 2), "ef");
    EXPECT_EQ(S.Read(Buffer, 8), 0);

    S.SetPosition(4);
    EXPECT_EQ(MessageOf<EReadError>([&] { S.ReadBuffer(Buffer, 3); }), L"Stream read error");
    S.SetPosition(1);
    S.ReadBuffer(Buffer, 5);
    EXPECT_EQ(std::string(Buffer, 5), "bcdef");
}

TEST(MemoryStream, SeekingAndWritingPastTheEndZeroFills) {
    TMemoryStream S;
    S.WriteBuffer("ab", 2);
    EXPECT_EQ(S.Seek(3, soCurrent), 5);
    S.WriteBuffer("z", 1);
    EXPECT_EQ(S.Size(), 6);
    EXPECT_EQ(std::memcmp(S.Memory(), "ab\0\0\0z", 6), 0);
    EXPECT_EQ(S.Seek(-2, soEnd), 4);
    EXPECT_EQ(S.Seek(-10, soCurrent), 0);
    S.SetSize(1);
    EXPECT_EQ(S.Size(), 1);
    EXPECT_EQ(S.Position(), 0);
}

TEST(FileStream, CreateEmptiesAndOpenReadsBack) {
    TTempDir Dir;
    const String Name = Dir.File(L"data.bin");
    {
        TFileStream S(Name, fmCreate);
        S.WriteBuffer("0123456789", 10);
    }
    {
        TFileStream S(Name, fmCreate);
        S.WriteBuffer("xyz", 3);
        S.SetPosition(0);
        char Buffer[3];
        S.ReadBuffer(Buffer, 3); // create mode reads as well
        EXPECT_EQ(std::string(Buffer, 3), "xyz");
    }
    TFileStream S(Name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(S.Size(), 3);
    char Buffer[4];
    EXPECT_EQ(S.Read(Buffer, 4), 3);
    EXPECT_EQ(S.Write("q", 1), 0) << "opened for reading only";
    EXPECT_THROW(S.WriteBuffer("q", 1), EWriteError);
}

TEST(FileStream, SharingFollowsTheOpenModes) {
    TTempDir Dir;
    const String Name = Dir.File(L"shared.bin");
    const String Full = ExpandFileName(Name);
    const auto OpenRead = [&] { TFileStream S(Name, fmOpenRead | fmShareDenyWrite); };
    const auto Create = [&] { TFileStream S(Name, fmCreate); };
    {
        TFileStream Writer(Name, fmCreate);
        Writer.WriteBuffer("data", 4);
        ExpectFileMessage(MessageOf<EFOpenError>(OpenRead), L"Cannot open file", Full);
        ExpectFileMessage(MessageOf<EFCreateError>(Create), L"Cannot create file", Full);
    }
    {
        TFileStream Reader(Name, fmOpenRead | fmShareDenyWrite);
        EXPECT_NO_THROW(OpenRead()) << "readers share with readers";
        EXPECT_THROW(Create(), EFCreateError);
    }
    TFileStream Reader(Name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(Reader.Size(), 4) << "a refused create must not have emptied the file";
}

TEST(FileStream, ErrorsNameTheFullPath) {
    const std::filesystem::path Relative = std::filesystem::path("kestrow-no-such-dir") / "file.dat";
    const String Full = (std::filesystem::current_path() / Relative).wstring();
    const String Name = Relative.wstring();
    EXPECT_EQ(ExpandFileName(Name), Full);
    ExpectFileMessage(MessageOf<EFOpenError>([&] { TFileStream S(Name, fmOpenRead); }), L"Cannot open file",
                      Full);
    ExpectFileMessage(MessageOf<EFCreateError>([&] { TFileStream S(Name, fmCreate); }), L"Cannot create file",
                      Full);
}
