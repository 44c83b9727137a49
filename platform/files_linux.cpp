#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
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

} // namespace

LockState ownLockFileState(const std::wstring& path)
{
    if (listsOwnFlock(path))
        return LockState::Held;
    // Not listed: the lock was refused, /proc cannot be read, or the file system keeps its locks
    // on its server only (FUSE). The file is asked then as every reader asks it; a flock belongs
    // to the open file, so closing that fresh one drops nothing of this process's.
    return lockFileState(path);
}

namespace {

// A group named as the user with no other member: with user private groups (umask 002) the
// user's own folders are group-writable and still nobody else's.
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
    return true;
}

bool othersMayWrite(const struct stat& st)
{
    return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !isUsersOwnGroup(st.st_gid));
}

} // namespace

bool isPrivateFolder(const std::wstring& folder)
{
    QByteArray path =
        QFile::encodeName(QFileInfo(QString::fromStdWString(folder)).canonicalFilePath());
    struct stat st = {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || othersMayWrite(st))
        return false;
    // Whoever may write into a folder above may rename ours away and put another in its place,
    // unless the sticky bit keeps them to their own entries.
    while (path != "/") {
        path.truncate(std::max<int>(1, int(path.lastIndexOf('/'))));
        if (::stat(path.constData(), &st) != 0 || (st.st_uid != 0 && st.st_uid != ::geteuid()) ||
            (!(st.st_mode & S_ISVTX) && othersMayWrite(st)))
            return false;
    }
    return true;
}

} // namespace Platform
