// Byte streams: the abstract stream with its plain and exact transfers, a stream in memory and a stream on a
// file of the host's file system, with the errors they raise.
#pragma once
#include "SysUtils.h"
#include <cstdint>
#include <vector>

class EStreamError : public Exception {
  public:
    using Exception::Exception;
    const wchar_t* ClassName() const override { return L"EStreamError"; }
};

class EReadError : public EStreamError {
  public:
    EReadError() : EStreamError(L"Stream read error") {}
    const wchar_t* ClassName() const override { return L"EReadError"; }
};

class EWriteError : public EStreamError {
  public:
    EWriteError() : EStreamError(L"Stream write error") {}
    const wchar_t* ClassName() const override { return L"EWriteError"; }
};

class EFileStreamError : public EStreamError {
  public:
    // Fmt holds two %s: the full path of the file, then the system's text for the failure.
    EFileStreamError(const String& Fmt, const String& FullPath, const String& SysErrorText)
        : EStreamError(Format(Fmt, {FullPath, SysErrorText})) {}
    const wchar_t* ClassName() const override { return L"EFileStreamError"; }
};

class EFCreateError : public EFileStreamError {
  public:
    EFCreateError(const String& FullPath, const String& SysErrorText)
        : EFileStreamError(L"Cannot create file \"%s\". %s", FullPath, SysErrorText) {}
    const wchar_t* ClassName() const override { return L"EFCreateError"; }
};

class EFOpenError : public EFileStreamError {
  public:
    EFOpenError(const String& FullPath, const String& SysErrorText)
        : EFileStreamError(L"Cannot open file \"%s\". %s", FullPath, SysErrorText) {}
    const wchar_t* ClassName() const override { return L"EFOpenError"; }
};

enum TSeekOrigin : uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
  public:
    // The plain transfers: they move what they can and say how much; a short count is not an error here.
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    virtual void SetSize(int64_t NewSize) = 0;

    // The exact transfers: all Count bytes or EReadError / EWriteError.
    void ReadBuffer(void* Buffer, int32_t Count);
    void WriteBuffer(const void* Buffer, int32_t Count);

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
    int64_t Size();
    const wchar_t* ClassName() const override { return L"TStream"; }
};

class TMemoryStream : public TStream {
  public:
    int32_t Read(void* Buffer, int32_t Count) override;
    // Writing past the end zero-fills the gap, as a file would.
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    void Clear();
    const uint8_t* Memory() const { return FData.data(); }
    const wchar_t* ClassName() const override { return L"TMemoryStream"; }

  private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};

// Open modes: one access value or'ed with one sharing value, or fmCreate alone.
inline constexpr uint16_t fmCreate = 0xFF00; // new or emptied file, read and write, not shared
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// Windows enforces the sharing value with the file system's share modes; POSIX approximates it with advisory
// whole-file locks (deny-write as a shared lock, exclusive and deny-read as an exclusive one), which bind
// every TFileStream but not programs that take no locks.
class TFileStream : public TStream {
  public:
    // Raises EFCreateError (fmCreate) or EFOpenError, naming the full path and the system's reason.
    TFileStream(const String& FileName, uint16_t Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    const String& FileName() const { return FFileName; }
    const wchar_t* ClassName() const override { return L"TFileStream"; }

  private:
    String FFileName;
    // HANDLE on Windows, a file descriptor on POSIX; each platform's constructor sets its own "none".
    intptr_t FHandle; // NOLINT(modernize-use-default-member-init)
};

// The file name as the file system resolves it from the current directory; used in the file errors.
String ExpandFileName(const String& FileName);
