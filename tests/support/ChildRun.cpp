/*
 * Runs one test case, or a helper the case talks to, in a second process of the same program.
 * runCase() blocks until the child ends and turns its outcome into the parent's result, while
 * start() only launches the child and leaves waiting to the caller. Both take the child's
 * variables from environment(), which sets the one isChild() looks for.
 */
#include "tests/support/ChildRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace ChildRun {

namespace {

const char marker[] = "MARIVO_TEST_CHILD";

QString currentCase()
{
    // QTest takes a row as "function:tag", so row "wide" of "draws" gives "draws:wide". The tag is
    // null in a case without rows.
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const char* row = QTest::currentDataTag();
    return row ? function + QLatin1Char(':') + QString::fromUtf8(row) : function;
}

QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

bool isChild()
{
    return qEnvironmentVariableIsSet(marker);
}

bool runCase(const QStringList& env, int ms, const QStringList& command)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log"));
    QProcess child;
    child.setProcessEnvironment(environment(env));
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments{currentCase(), QStringLiteral("-o"), log + QStringLiteral(",txt")};
    if (command.isEmpty())
        child.start(QCoreApplication::applicationFilePath(), arguments);
    else
        child.start(command.first(), command.mid(1) +
                                         QStringList{QCoreApplication::applicationFilePath()} +
                                         arguments);
    const bool ended = child.waitForFinished(ms);
    if (!ended) {
        child.kill();
        // Collects the killed child, so that its last output can be read below.
        child.waitForFinished(5000);
    }
    if (ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        return true;
    // The timeout is tested first because a killed child also reports a crash.
    const QByteArray why = !ended                                       ? "did not end in time"
                           : child.exitStatus() != QProcess::NormalExit ? "crashed"
                                                                        : "failed";
    const QByteArray message =
        "the case's own process " + why + ":\n" + fileText(log) + child.readAll();
    // qFail() records the failure but does not leave the test function, so the caller must return
    // on false.
    QTest::qFail(message.constData(), __FILE__, __LINE__);
    return false;
}

QStringList arguments(const QString& function)
{
    return {function, QStringLiteral("-o"), QStringLiteral("/dev/null,txt")};
}

QProcessEnvironment environment(const QStringList& env)
{
    QProcessEnvironment result = QProcessEnvironment::systemEnvironment();
    result.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    // Splits at the first '=' only: "A=b=c" sets A to "b=c". An entry replaces an inherited
    // variable of the same name.
    for (const QString& entry : env)
        result.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return result;
}

void start(QProcess& p, const QString& function, const QStringList& env)
{
    p.setProcessEnvironment(environment(env));
    p.start(QCoreApplication::applicationFilePath(), arguments(function));
}

} // namespace ChildRun
