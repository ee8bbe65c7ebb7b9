// The file stream on POSIX: open(2) with flock(2) standing in for the Windows share modes.
#include "Streams.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <fcntl.h>

namespace {

String SysErrorMessage(int Error) {
    return Utf8ToString(std::strerror(Error));
}

// Exclusive and deny-read keep every other TFileStream out; deny-write lets other readers in, as they take a
// shared lock too; deny-none and the compatibility value lock nothing.
int LockFor(uint16_t Share) {
    switch (Share) {
    case fmShareExclusive:
    case fmShareDenyRead:
        return LOCK_EX;
    case fmShareDenyWrite:
        return LOCK_SH;
    default:
        return 0;
    }
}

} // namespace

String ExpandFileName(const String& FileName) {
    std::error_code Ec;
    const auto Full = std::filesystem::absolute(StringToUtf8(FileName), Ec);
    return Ec ? FileName : Utf8ToString(Full.lexically_normal().string());
}

TFileStream::TFileStream(const String& FileName, uint16_t Mode) : FFileName(FileName), FHandle(-1) {
    const std::string Path = StringToUtf8(FileName);
    const bool Create = Mode == fmCreate;
    int Flags = O_CLOEXEC;
    switch (Create ? fmOpenReadWrite : Mode & 0x03) {
    case fmOpenWrite:
        Flags |= O_WRONLY;
        break;
    case fmOpenReadWrite:
        Flags |= O_RDWR;
        break;
    default:
        Flags |= O_RDONLY;
    }
    // O_TRUNC would empty a file that another stream holds locked; truncate only once the lock is ours.
    if (Create)
        Flags |= O_CREAT;
    const int Lock = Create ? LOCK_EX : LockFor(Mode & 0xF0);

    const int Fd = ::open(Path.c_str(), Flags, 0666);
    int Error = Fd < 0 ? errno : 0;
    if (Error == 0 && Lock != 0 && ::flock(Fd, Lock | LOCK_NB) != 0)
        Error = errno;
    if (Error == 0 && Create && ::ftruncate(Fd, 0) != 0)
        Error = errno;
    if (Error != 0) {
        if (Fd >= 0)
            ::close(Fd);
        if (Create)
            throw EFCreateError(ExpandFileName(FileName), SysErrorMessage(Error));
        throw EFOpenError(ExpandFileName(FileName), SysErrorMessage(Error));
    }
    FHandle = Fd;
}

TFileStream::~TFileStream() {
    ::close(static_cast<int>(FHandle));
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
    if (Count <= 0)
        return 0;
    ssize_t N;
    do
        N = ::read(static_cast<int>(FHandle), Buffer, static_cast<size_t>(Count));
    while (N < 0 && errno == EINTR);
    return N < 0 ? 0 : static_cast<int32_t>(N);
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
    if (Count <= 0)
        return 0;
    ssize_t N;
    do
        N = ::write(static_cast<int>(FHandle), Buffer, static_cast<size_t>(Count));
    while (N < 0 && errno == EINTR);
    return N < 0 ? 0 : static_cast<int32_t>(N);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(static_cast<int>(FHandle), static_cast<off_t>(Offset), Whence);
}

void TFileStream::SetSize(int64_t NewSize) {
    if (::ftruncate(static_cast<int>(FHandle), static_cast<off_t>(NewSize)) != 0)
        throw EWriteError();
    if (Position() > NewSize)
        SetPosition(NewSize);
}
