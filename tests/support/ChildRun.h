#ifndef CHILDRUN_H
#define CHILDRUN_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// A case whose state belongs to the whole process (the full-screen move counter, the settings
// folder, Qt's screen resolution), or that needs a second process of this program to talk to,
// runs its part in a child: this test program again, with the test function (and data row) on
// its command line as QTest takes them and MARIVO_TEST_CHILD set. QTest's own macros work in
// the child as anywhere; its test log goes to a file of its own, so that its standard output
// and error are the case's.
namespace ChildRun {

// True in a process that runs one case, or one part of a case, for its parent.
bool isChild();

// Runs the current case (function and data row) in a child with env's "NAME=value" entries
// added, started through command when one is given (its arguments end with the child's program
// and arguments, as "sh -c '...; exec \"$0\" \"$@\"'" takes them). True when the child passed;
// otherwise fails the current case with the child's test log and whatever else it printed, and
// returns false.
bool runCase(const QStringList& env = QStringList(), int ms = 120000,
             const QStringList& command = QStringList());

// What starts function of this program as a child that the case talks to while it runs (its
// test log is dropped: such a child tells through its exit code and its own output).
QStringList arguments(const QString& function);
QProcessEnvironment environment(const QStringList& env = QStringList());
// Starts function in p, as above.
void start(QProcess& p, const QString& function, const QStringList& env = QStringList());

} // namespace ChildRun

#endif
