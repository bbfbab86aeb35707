#include "uFileIO.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* what, const fs::path& file, int error)
{
    throw fs::filesystem_error(what, file, std::error_code(error, std::system_category()));
}

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closing reports late write errors (a full disk on network file systems, for instance).
    int release()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

}  // namespace

std::string ReadFileBounded(const fs::path& path, std::size_t limit, bool* truncated)
{
    // Standard input is read from its descriptor: a socket cannot be opened again by name.
    const bool standardInput = path == StandardInputPath();
    const int fd = standardInput ? ::fcntl(0, F_DUPFD_CLOEXEC, 3) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open file", path, errno);
    FileHandle file(fd);

    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail("cannot read file", path, errno);
    if (S_ISDIR(info.st_mode)) Fail("cannot read file", path, EISDIR);

    // Pipes, sockets and devices are read to their end of file, however slowly their writer goes.
    std::string bytes;
    char chunk[65536];
    bool more = false;
    for (;;) {
        // One byte past the limit tells whether the file held more.
        const std::size_t left = limit - bytes.size();
        const std::size_t want = left < sizeof chunk ? left + 1 : sizeof chunk;
        const ssize_t got = ::read(fd, chunk, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Standard input left non-blocking by whoever started the program: wait for it.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd wait{fd, POLLIN, 0};
                ::poll(&wait, 1, -1);
                continue;
            }
            Fail("cannot read file", path, errno);
        }
        if (got == 0) break;
        if (static_cast<std::size_t>(got) > left) {
            bytes.append(chunk, left);
            more = true;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    if (truncated) *truncated = more;
    return bytes;
}

const fs::path& StandardInputPath()
{
    static const fs::path path("/dev/stdin");
    return path;
}

namespace {

// A symbolic link stays a link: what is replaced is the file it leads to, in that file's folder.
fs::path FollowLinks(const fs::path& path, const char* what)
{
    fs::path target = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        if (hops == 40) Fail(what, path, ELOOP);
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0) Fail(what, path, errno);
        if (static_cast<std::size_t>(length) == sizeof link) Fail(what, path, ENAMETOOLONG);
        const fs::path next(std::string(link, static_cast<std::size_t>(length)));
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

// Errors that say the folder takes no new file, while a file already in it may still be written.
bool FolderRefusesNewFiles(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT;
}

// Every byte reaches the file and the disk, or fail is called with the system's error.
template <typename FailWith>
void WriteAll(int fd, std::string_view bytes, FailWith&& fail)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) fail(put < 0 ? errno : EIO);
        done += static_cast<std::size_t>(put);
    }
    // A device or pipe has nothing to sync.
    if (::fsync(fd) != 0 && errno != EINVAL) fail(errno);
}

// pwrite of every byte from offset 0; the error number, or 0.
int WriteAt(int fd, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// A device or pipe, which a rename would replace by a plain file, is written to. A pipe without
// reader is an error.
void WriteToDevice(const fs::path& target, const fs::path& path, std::string_view bytes, const char* what)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Fail(what, path, errno);
    FileHandle file(fd);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    WriteAll(fd, bytes, [&](int error) { Fail(what, path, error); });
    if (file.release() != 0) Fail(what, path, errno);
}

// A folder that takes no temporary file: the file is rewritten in place without ever being cut
// first. The room for the new bytes is taken before any old byte is touched, the old bytes that
// will be overwritten are kept in memory, and any failure puts them back, so that the file holds
// either the old bytes or the new ones.
void WriteInPlace(const fs::path& target, const fs::path& path, std::string_view bytes, const char* what)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) Fail(what, path, errno);
    FileHandle file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail(what, path, errno);
    const auto oldSize = static_cast<std::size_t>(info.st_size);

    std::string old(std::min(oldSize, bytes.size()), '\0');
    for (std::size_t done = 0; done < old.size();) {
        const ssize_t got = ::pread(fd, old.data() + done, old.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) Fail(what, path, got < 0 ? errno : EIO);
        done += static_cast<std::size_t>(got);
    }
    if (bytes.size() > oldSize) {
        // A full disk, a quota or a file-size limit shows here, while the file is still whole.
        const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (error != 0) {
            if (::ftruncate(fd, info.st_size) != 0) {}  // what an emulated reservation may have added
            Fail(what, path, error);
        }
    }
    auto restore = [&](int error) {
        if (WriteAt(fd, old) == 0 && ::ftruncate(fd, info.st_size) == 0) ::fsync(fd);
        Fail(what, path, error);
    };
    if (const int error = WriteAt(fd, bytes)) restore(error);
    if (bytes.size() < oldSize && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) restore(errno);
    if (::fsync(fd) != 0 && errno != EINVAL) restore(errno);
    if (file.release() != 0) Fail(what, path, errno);
}

// Whether the user may write to the file as it is, as cp and editors ask before replacing it.
bool MayWrite(const fs::path& target) { return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0; }

}  // namespace

void WriteFileWhole(const fs::path& path, std::string_view bytes, const char* what)
{
    const fs::path target = FollowLinks(path, what);
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // Renaming over a directory fails anyway, but only after a stray temporary has been written there.
    if (exists && S_ISDIR(info.st_mode)) Fail(what, path, EISDIR);
    if (exists && !S_ISREG(info.st_mode)) return WriteToDevice(target, path, bytes, what);
    // A write-protected file is not replaced behind its protection.
    if (exists && !MayWrite(target)) Fail(what, path, EACCES);

    static std::atomic<unsigned> serial{0};
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // Same folder as the target, so that the final rename stays within one file system.
        temporary = target;
        temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno == EEXIST && attempt < 100)) continue;
        if (exists && FolderRefusesNewFiles(errno)) return WriteInPlace(target, path, bytes, what);
        Fail(what, path, errno);
    }
    FileHandle file(fd);

    auto abandon = [&](int error) {
        if (file.get() >= 0) file.release();
        ::unlink(temporary.c_str());
        Fail(what, path, error);
    };
    if (exists) {
        // Owner and group stay where the process may keep them (the superuser, or a group of the
        // user's); the permissions follow, as changing the owner clears set-user-ID bits.
        if (::fchown(fd, info.st_uid, info.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {}
        ::fchmod(fd, info.st_mode & 07777);
    }
    WriteAll(fd, bytes, abandon);
    if (file.release() != 0) abandon(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) abandon(errno);
}

void CheckReplaceable(const fs::path& path, const char* what)
{
    const fs::path target = FollowLinks(path, what);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) Fail(what, path, EISDIR);
        if (!MayWrite(target)) Fail(what, path, EACCES);
        return;
    }
    if (errno != ENOENT) Fail(what, path, errno);
    // A new file needs its folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (::stat(folder.c_str(), &info) != 0) Fail(what, path, errno);
    if (!S_ISDIR(info.st_mode)) Fail(what, path, ENOTDIR);
}
