#include "render/CRunFlagLocks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <memory>

namespace {

struct Held
{
    std::unique_ptr<QLockFile> lock;
    int count = 0;
};

// The locks of this process, by their file name; released at exit at the latest.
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
    return iniPath + QLatin1Char('.') + flag + QLatin1Char('-') +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".lock");
}

} // namespace

void CRunFlagLocks::hold(const QString& iniPath, const QString& flag)
{
    Held& held = heldLocks()[ownLockPath(iniPath, flag)];
    if (held.count++ > 0)
        return;
    held.lock = std::make_unique<QLockFile>(ownLockPath(iniPath, flag));
    // A lock left by a dead process with our pid is stale and taken over; a lock is never
    // stale by age, a saver may run for days.
    held.lock->setStaleLockTime(0);
    held.lock->tryLock(0);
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
    for (const QFileInfo& file : locks) {
        const auto own = heldLocks().find(file.filePath());
        if (own != heldLocks().end() && own->second.lock && own->second.lock->isLocked())
            return true;
        QLockFile other(file.filePath());
        other.setStaleLockTime(0);
        if (other.tryLock(0)) {
            // Its process is gone: the lock was stale and is ours now; let it go.
            other.unlock();
            continue;
        }
        // Held by a live process, or a lock we may not judge: count it, as before locks.
        if (other.error() != QLockFile::UnknownError)
            return true;
    }
    return false;
}
