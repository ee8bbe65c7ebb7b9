// The file stream on POSIX: open(2) with flock(2) standing in for the Windows share modes.
#include "Streams.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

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
    std::error_code ec;
    const auto full = std::filesystem::absolute(StringToUtf8(FileName), ec);
    return ec ? FileName : Utf8ToString(full.lexically_normal().string());
}

TFileStream::TFileStream(const String& FileName, uint16_t Mode) : FFileName(FileName), FHandle(-1) {
    const std::string path = StringToUtf8(FileName);
    const bool create = Mode == fmCreate;
    int flags = O_CLOEXEC;
    switch (create ? fmOpenReadWrite : Mode & 0x03) {
    case fmOpenWrite:
        flags |= O_WRONLY;
        break;
    case fmOpenReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
    }
    // O_TRUNC would empty a file that another stream holds locked; truncate only once the lock is ours.
    if (create)
        flags |= O_CREAT;
    const int lock = create ? LOCK_EX : LockFor(Mode & 0xF0);

    const int fd = ::open(path.c_str(), flags, 0666);
    int error = fd < 0 ? errno : 0;
    if (error == 0 && lock != 0 && ::flock(fd, lock | LOCK_NB) != 0)
        error = errno;
    if (error == 0 && create && ::ftruncate(fd, 0) != 0)
        error = errno;
    if (error != 0) {
        if (fd >= 0)
            ::close(fd);
        if (create)
            throw EFCreateError(ExpandFileName(FileName), SysErrorMessage(error));
        throw EFOpenError(ExpandFileName(FileName), SysErrorMessage(error));
    }
    FHandle = fd;
}

TFileStream::~TFileStream() {
    ::close(int(FHandle));
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
    if (Count <= 0)
        return 0;
    ssize_t n;
    do
        n = ::read(int(FHandle), Buffer, size_t(Count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : int32_t(n);
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
    if (Count <= 0)
        return 0;
    ssize_t n;
    do
        n = ::write(int(FHandle), Buffer, size_t(Count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : int32_t(n);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(int(FHandle), off_t(Offset), whence);
}

void TFileStream::SetSize(int64_t NewSize) {
    if (::ftruncate(int(FHandle), off_t(NewSize)) != 0)
        throw EWriteError();
    if (Position() > NewSize)
        SetPosition(NewSize);
}
