// The streams: plain and exact transfers, the stream in memory, and the file stream's modes and errors.
#include "Streams.h"
#include "TempDir.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Only an E, or a class derived from it, is caught here. An exception of another class leaves the
// helper and fails the test that called it. If Op throws nothing, the failure is recorded and an
// empty text returned, so the caller's comparison fails as well.
template <class E> String MessageOf(const std::function<void()>& Op) {
    try {
        Op();
    } catch (const E& error) {
        return error.Message();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// The file errors end in the system's own text, which differs between systems: check what is ours.
void ExpectFileMessage(const String& Message, const String& Lead, const String& FullPath) {
    const String prefix = Lead + L" \"" + FullPath + L"\". ";
    // The length matters before the next step: a message shorter than the prefix would make substr
    // throw out_of_range. The assertion leaves only this helper, so the calling test goes on to
    // its next check.
    ASSERT_EQ(Message.substr(0, prefix.size()), prefix) << StringToUtf8(Message);
    const String reason = Message.substr(prefix.size());
    EXPECT_FALSE(reason.empty());
    // System error texts often end in a line break, which must not reach the message.
    EXPECT_EQ(reason.find_first_of(L"\r\n"), String::npos) << StringToUtf8(reason);
}

} // namespace

TEST(MemoryStream, PlainAndExactTransfers) {
    TMemoryStream s;
    EXPECT_EQ(s.Write("abcdef", 6), 6);
    s.SetPosition(4);
    char buffer[8] = {};
    // Eight bytes are asked for with two left from position 4, so a plain read returns the short
    // count 2, and then 0 at the end, without an error.
    EXPECT_EQ(s.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(s.Read(buffer, 8), 0);

    s.SetPosition(4);
    // The exact read takes the same shortage, 3 asked and 2 left, as an error.
    EXPECT_EQ(MessageOf<EReadError>([&] { s.ReadBuffer(buffer, 3); }), L"Stream read error");
    s.SetPosition(1);
    s.ReadBuffer(buffer, 5);
    EXPECT_EQ(std::string(buffer, 5), "bcdef");
}

TEST(MemoryStream, SeekingAndWritingPastTheEndZeroFills) {
    TMemoryStream s;
    s.WriteBuffer("ab", 2);
    // Seeking past the end is allowed: 2 + 3 gives 5 while the size is still 2. The write at 5
    // then makes the size 6 and fills bytes 2 to 4 with zeros.
    EXPECT_EQ(s.Seek(3, soCurrent), 5);
    s.WriteBuffer("z", 1);
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(std::memcmp(s.Memory(), "ab\0\0\0z", 6), 0);
    EXPECT_EQ(s.Seek(-2, soEnd), 4);
    // From 4, ten back would be -6; the position stops at 0.
    EXPECT_EQ(s.Seek(-10, soCurrent), 0);
    s.SetSize(1);
    EXPECT_EQ(s.Size(), 1);
    EXPECT_EQ(s.Position(), 0);
}

TEST(FileStream, CreateEmptiesAndOpenReadsBack) {
    TTempDir dir;
    const String name = dir.File(L"data.bin");
    {
        // Each block closes its stream before the next opens the file, since a stream in create
        // mode keeps others out.
        TFileStream s(name, fmCreate);
        s.WriteBuffer("0123456789", 10);
    }
    {
        // Ten bytes are there already, so the size of 3 found below shows that create emptied
        // them.
        TFileStream s(name, fmCreate);
        s.WriteBuffer("xyz", 3);
        s.SetPosition(0);
        char buffer[3];
        s.ReadBuffer(buffer, 3); // create mode reads as well
        EXPECT_EQ(std::string(buffer, 3), "xyz");
    }
    TFileStream s(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(s.Size(), 3);
    char buffer[4];
    EXPECT_EQ(s.Read(buffer, 4), 3);
    // The plain write reports the refusal as a count of 0, and WriteBuffer turns that short count
    // into an exception.
    EXPECT_EQ(s.Write("q", 1), 0) << "opened for reading only";
    EXPECT_THROW(s.WriteBuffer("q", 1), EWriteError);
}

TEST(FileStream, SharingFollowsTheOpenModes) {
    TTempDir dir;
    const String name = dir.File(L"shared.bin");
    const String full = ExpandFileName(name);
    // Both lambdas close their stream as they return, so a successful open leaves no lock behind
    // for the next check.
    const auto openRead = [&] { TFileStream s(name, fmOpenRead | fmShareDenyWrite); };
    const auto create = [&] { TFileStream s(name, fmCreate); };
    {
        TFileStream writer(name, fmCreate);
        writer.WriteBuffer("data", 4);
        ExpectFileMessage(MessageOf<EFOpenError>(openRead), L"Cannot open file", full);
        ExpectFileMessage(MessageOf<EFCreateError>(create), L"Cannot create file", full);
    }
    {
        TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
        EXPECT_NO_THROW(openRead()) << "readers share with readers";
        EXPECT_THROW(create(), EFCreateError);
    }
    TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(reader.Size(), 4) << "a refused create must not have emptied the file";
}

TEST(FileStream, ErrorsNameTheFullPath) {
    // The folder must not exist under the current directory: that is what makes both modes fail.
    // The name passed is relative, so the full path in the message has to come from the stream's
    // own expansion.
    const std::filesystem::path relative = std::filesystem::path("kestrow-no-such-dir") / "file.dat";
    const String full = (std::filesystem::current_path() / relative).wstring();
    const String name = relative.wstring();
    EXPECT_EQ(ExpandFileName(name), full);
    ExpectFileMessage(MessageOf<EFOpenError>([&] { TFileStream s(name, fmOpenRead); }), L"Cannot open file",
                      full);
    ExpectFileMessage(MessageOf<EFCreateError>([&] { TFileStream s(name, fmCreate); }), L"Cannot create file",
                      full);
}
