/*
 * Changes the owner and mode of files and builds command lines, so that a program runs with an
 * ordinary user's rights even when the tests run as root.
 */
#include "tests/support/TestUser.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// command() spells the same number out in its options; the two must stay equal.
const uid_t unprivileged = 65534;
}

namespace TestUser {

bool isRoot()
{
    return ::geteuid() == 0;
}

bool giveAway(const QString& path, bool toUser, int mode)
{
    const QByteArray p = QFile::encodeName(path);
    if (isRoot()) {
        const uid_t owner = toUser ? unprivileged : 0;
        if (::chown(p.constData(), owner, owner) != 0)
            return false;
    }
    return ::chmod(p.constData(), static_cast<mode_t>(mode)) == 0;
}

QStringList command(const QString& program, const QStringList& args)
{
    const QStringList asUser =
        isRoot() ? QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
                 : QStringList();
    return asUser + QStringList{program} + args;
}

} // namespace TestUser
