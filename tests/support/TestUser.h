#ifndef TESTUSER_H
#define TESTUSER_H

#include <QString>
#include <QStringList>

// The user whose rights a case is about. Root ignores file modes, so when the suite runs as root
// (as in CI) such a case runs its program as the unprivileged user 65534 and hands it the files
// it may write; an ordinary user runs the program as itself and takes the write bits away
// instead. The same checks run either way.
namespace TestUser {

bool isRoot();

// Gives path to the program's user with the given mode, or (toUser false) keeps it from them:
// owned by root, or by us with the mode as given. False, with the reason in the log, when the
// system refused.
[[nodiscard]] bool giveAway(const QString& path, bool toUser, int mode);

// The program and arguments that run program with args as that user.
QStringList command(const QString& program, const QStringList& args = QStringList());

} // namespace TestUser

#endif
