#include "render/settingsfile/CRunFlagLocks.h"

#include "platform/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <memory>

namespace {

// A holder creates its lock file first and locks it a moment later; a file nobody holds is
// only taken for stale once it is older than that moment could ever last.
constexpr qint64 graceSeconds = 5;

// A reader's look at a lock file lasts microseconds; a take it spoiled is tried again, a few
// times at most.
constexpr int takeAttempts = 3;

struct Held
{
    std::unique_ptr<QLockFile> lock;
    int count = 0;
};

// The locks of this process, by their absolute file name; released at exit at the latest.
std::map<QString, Held>& heldLocks()
{
    static std::map<QString, Held> held;
    return held;
}

QString lockPattern(const QString& iniPath, const QString& flag)
{
    return QFileInfo(iniPath).fileName() + QLatin1Char('.') + flag + QStringLiteral("-*.lock");
}

QString ownLockPath(const QString& iniPath, const QString& flag)
{
    return QFileInfo(iniPath).absoluteFilePath() + QLatin1Char('.') + flag + QLatin1Char('-') +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".lock");
}

// What the system says, never what the file says: its contents may be empty, cut short, of
// another host or of a pid that now belongs to another process.
Platform::LockState lockState(const QString& path)
{
    return Platform::lockFileState(QDir::toNativeSeparators(path).toStdWString());
}

bool isPastGrace(const QFileInfo& file)
{
    return file.lastModified().secsTo(QDateTime::currentDateTime()) > graceSeconds;
}

QString lockFailure(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::LockFailedError:
        return QStringLiteral("another process holds it");
    case QLockFile::PermissionError:
        return QStringLiteral("the folder may not be written");
    default:
        return QStringLiteral("it cannot be written");
    }
}

// Takes the lock at path; empty when it is held, else why not. QLockFile's tryLock says taken
// even when the system refused the lock itself (a reader's flock between its create and its
// lock): such a file, counted here, would be stale to every other process and removed by the
// first reader past the grace. Where the system cannot tell, tryLock's word is taken.
QString take(QLockFile& lock, const QString& path)
{
    for (int attempt = 1;; ++attempt) {
        if (!lock.tryLock(0))
            return lockFailure(lock.error());
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        if (Platform::ownLockFileState(name) != Platform::LockState::Free)
            return QString();
        lock.unlock();
        if (attempt == takeAttempts)
            return QStringLiteral("the system did not lock it");
    }
}

} // namespace

bool CRunFlagLocks::hold(const QString& iniPath, const QString& flag)
{
    const QString path = ownLockPath(iniPath, flag);
    Held& held = heldLocks()[path];
    if (held.count > 0) {
        ++held.count;
        return true;
    }
    // Left by an earlier process with our pid and held by nobody: stale, and in the way. A
    // process with our pid cannot be between creating and locking it.
    if (QFileInfo::exists(path) && lockState(path) == Platform::LockState::Free)
        QFile::remove(path);
    auto lock = std::make_unique<QLockFile>(path);
    // Never stale by age: a saver may run for days.
    lock->setStaleLockTime(0);
    const QString failure = take(*lock, path);
    if (!failure.isEmpty()) {
        heldLocks().erase(path);
        qWarning("Marivo: the run flag %s stays down: its lock file %s cannot be made (%s)",
                 qPrintable(flag), qPrintable(QDir::toNativeSeparators(path)), qPrintable(failure));
        return false;
    }
    held.lock = std::move(lock);
    held.count = 1;
    return true;
}

void CRunFlagLocks::release(const QString& iniPath, const QString& flag)
{
    auto it = heldLocks().find(ownLockPath(iniPath, flag));
    if (it == heldLocks().end() || --it->second.count > 0)
        return;
    heldLocks().erase(it);
}

bool CRunFlagLocks::heldHere(const QString& iniPath, const QString& flag)
{
    return heldLocks().count(ownLockPath(iniPath, flag)) > 0;
}

bool CRunFlagLocks::isHeld(const QString& iniPath, const QString& flag)
{
    const QFileInfo ini(iniPath);
    const QFileInfoList locks =
        ini.dir().entryInfoList({lockPattern(iniPath, flag)}, QDir::Files | QDir::Hidden);
    bool held = false;
    for (const QFileInfo& file : locks) {
        // Our own locks are never opened here: closing a file drops the locks the process holds
        // on it through fcntl (and NFS makes every lock one of those).
        if (heldLocks().count(file.absoluteFilePath()) > 0) {
            held = true;
            continue;
        }
        switch (lockState(file.absoluteFilePath())) {
        case Platform::LockState::Held:
            held = true;
            break;
        case Platform::LockState::Free:
            if (isPastGrace(file))
                QFile::remove(file.absoluteFilePath());
            break;
        case Platform::LockState::Unknown:
            // Not proven held (a link, a file we may not read): not counted, left alone.
            break;
        }
    }
    return held;
}
