/*
 * Decides whose rights a test program runs with: as root it gives files to user 65534 and wraps
 * commands to run as that user, otherwise it only changes modes and leaves commands as they are.
 */
#include "tests/support/TestUser.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const uid_t unprivileged = 65534;

bool refused(const char* call, const QString& path)
{
    // Copied first, since the logging itself may change errno.
    const int error = errno;
    qWarning("TestUser: %s %s: %s", call, qPrintable(path), std::strerror(error));
    return false;
}

} // namespace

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
            return refused("chown", path);
    }
    if (::chmod(p.constData(), static_cast<mode_t>(mode)) != 0)
        return refused("chmod", path);
    return true;
}

QStringList command(const QString& program, const QStringList& args)
{
    // setpriv replaces itself with the program, so signals sent to the started process reach the
    // program.
    const QStringList asUser =
        isRoot() ? QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
                 : QStringList();
    return asUser + QStringList{program} + args;
}

} // namespace TestUser
