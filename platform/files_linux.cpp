#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Platform {

std::wstring installedFolder()
{
    return std::wstring();
}

LockState lockFileState(const std::wstring& path)
{
    const QByteArray name = QFile::encodeName(QString::fromStdWString(path));
    // Not a link's target, not a FIFO's writer to wait for.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? LockState::Free : LockState::Unknown;
    LockState state = LockState::Free;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        state = errno == EWOULDBLOCK ? LockState::Held : LockState::Unknown;
    ::close(fd);
    return state;
}

namespace {

// Whether /proc/locks (which takes no lock) lists an exclusive flock of this process on the file
// at path; false as well when it cannot be read.
bool listsOwnFlock(const std::wstring& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(QString::fromStdWString(path)).constData(), &st) != 0)
        return false;
    // This process's pid as /proc counts it (another pid namespace's /proc counts otherwise).
    const QString self = QFileInfo(QStringLiteral("/proc/self")).symLinkTarget();
    QFile locks(QStringLiteral("/proc/locks"));
    if (self.isEmpty() || !locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = QFileInfo(self).fileName().toLatin1();
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    // "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF"; waiters have "->" before
    // FLOCK. The device is not compared: stat's (a btrfs subvolume's, an overlay's) need not be
    // the one listed, and this process's exclusive flocks are few.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(3) == "WRITE" &&
            fields.at(4) == pid && fields.at(5).endsWith(inode))
            return true;
    }
    return false;
}

// Whether the file system under path keeps flock locks in this kernel, each belonging to the
// open file that took it: a fresh open's look, and its close, leave this process's own flock on
// the file as it is. Network and FUSE file systems may keep them on their server or as locks of
// the process, which any close of the file drops: they are not named here.
bool keepsFlockPerOpenFile(const std::wstring& path)
{
    struct statfs fs;
    if (::statfs(QFile::encodeName(QString::fromStdWString(path)).constData(), &fs) != 0)
        return false;
    // Compared as the 32-bit numbers they are: f_type is an int on 32-bit systems.
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 alike
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

LockState ownLockFileState(const std::wstring& path)
{
    // Reading /proc/locks waits for the kernel to quiesce every lock of the system first: 5 to
    // 30 ms at each start, where a fresh open's look costs microseconds.
    if (keepsFlockPerOpenFile(path))
        return lockFileState(path);
    if (listsOwnFlock(path))
        return LockState::Held;
    // Not listed: the lock was refused, /proc cannot be read, or the file system keeps its locks
    // on its server only (FUSE). The file is asked then as every reader asks it; a flock belongs
    // to the open file, so closing that fresh one drops nothing of this process's.
    return lockFileState(path);
}

namespace {

// A group named as the user with nobody else in it, neither as a listed member nor by their
// primary group: with user private groups (umask 002) the user's own folders are
// group-writable and still nobody else's.
bool isUsersOwnGroup(gid_t gid)
{
    const passwd* user = ::getpwuid(::geteuid());
    const group* g = ::getgrgid(gid);
    if (!user || !g || std::strcmp(user->pw_name, g->gr_name) != 0)
        return false;
    for (char** member = g->gr_mem; *member; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    }
    bool alone = true;
    ::setpwent();
    while (const passwd* other = ::getpwent()) {
        if (other->pw_gid == gid && other->pw_uid != ::geteuid())
            alone = false;
    }
    ::endpwent();
    return alone;
}

// The access list's entries as the kernel hands them out in system.posix_acl_access: a 4-byte
// version (2), then 8 bytes an entry: tag and rights (16 bits each), the user or group id (32
// bits), all little-endian.
const std::uint32_t aclVersion = 2;
const std::uint16_t aclNamedUser = 0x02, aclNamedGroup = 0x08;
const std::uint16_t aclWrite = 0x02;

std::uint32_t littleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Whether the folder's access list lets a named user or group other than the user's own write.
// The mode bits show such entries only through the group's bits (the mask). No list (or a file
// system without them) gives nobody more; one that cannot be read counts as open.
bool accessListOpens(const char* path)
{
    const ssize_t size = ::getxattr(path, "system.posix_acl_access", nullptr, 0);
    if (size < 0)
        return errno != ENODATA && errno != ENOTSUP;
    std::vector<unsigned char> acl(std::size_t(size) + 1);
    const ssize_t got = ::getxattr(path, "system.posix_acl_access", acl.data(), acl.size());
    if (got < 4 || (got - 4) % 8 != 0 || littleEndian(acl.data(), 4) != aclVersion)
        return true;
    for (ssize_t at = 4; at < got; at += 8) {
        const std::uint32_t tag = littleEndian(&acl[std::size_t(at)], 2);
        const std::uint32_t rights = littleEndian(&acl[std::size_t(at) + 2], 2);
        const std::uint32_t id = littleEndian(&acl[std::size_t(at) + 4], 4);
        if (!(rights & aclWrite))
            continue;
        if ((tag == aclNamedUser && id != ::geteuid()) ||
            (tag == aclNamedGroup && !isUsersOwnGroup(gid_t(id))))
            return true;
    }
    return false;
}

bool othersMayWrite(const char* path, const struct stat& st)
{
    return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !isUsersOwnGroup(st.st_gid)) ||
           accessListOpens(path);
}

} // namespace

bool isPrivateFolder(const std::wstring& folder)
{
    QByteArray path =
        QFile::encodeName(QFileInfo(QString::fromStdWString(folder)).canonicalFilePath());
    struct stat st = {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || othersMayWrite(path.constData(), st))
        return false;
    // Whoever may write into a folder above may rename ours away and put another in its place,
    // unless the sticky bit keeps them to their own entries.
    while (path != "/") {
        path.truncate(std::max<int>(1, int(path.lastIndexOf('/'))));
        if (::stat(path.constData(), &st) != 0 || (st.st_uid != 0 && st.st_uid != ::geteuid()) ||
            (!(st.st_mode & S_ISVTX) && othersMayWrite(path.constData(), st)))
            return false;
    }
    return true;
}

namespace {

// Reads the whole file, refusing one longer than maxBytes.
bool readAll(int fd, long long maxBytes, std::string& bytes)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && (long long)(bytes.size()) + got > maxBytes))
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, std::size_t(got));
    }
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += std::size_t(put);
    }
    return true;
}

QByteArray fileName(const std::wstring& path)
{
    return QFile::encodeName(QString::fromStdWString(path));
}

} // namespace

CopyResult copyOwnFile(const std::wstring& from, const std::wstring& to, long long maxBytes)
{
    // What is judged is what was opened: swapping the name for a link or a FIFO afterwards
    // changes nothing.
    const int in =
        ::open(fileName(from).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errno == ENOENT ? CopyResult::Missing : CopyResult::Refused;
    struct stat st = {};
    std::string bytes;
    const bool own = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                     st.st_nlink == 1 && st.st_size <= maxBytes && readAll(in, maxBytes, bytes);
    ::close(in);
    if (!own)
        return CopyResult::Refused;
    const QByteArray target = fileName(to);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           st.st_mode & 0666);
    if (out < 0)
        return CopyResult::Failed;
    const bool written = writeAll(out, bytes);
    if (::close(out) != 0 || !written) {
        ::unlink(target.constData());
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

} // namespace Platform
