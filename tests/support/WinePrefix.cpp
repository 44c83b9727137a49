#include "tests/support/WinePrefix.h"

#include "tests/support/XDisplay.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// Waits for p to end; its exit code, or -1 when it did not end normally within ms (it is then
// killed).
int exitCodeWithin(QProcess& p, int ms)
{
    const bool ended = p.waitForFinished(ms);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

WinePrefix::WinePrefix(const QString& prefix, const QString& home)
    : env(QProcessEnvironment::systemEnvironment())
{
    QDir().mkpath(prefix);
    QDir().mkpath(home);
    // The Windows Qt picks its own platform plugin.
    env.remove("QT_QPA_PLATFORM");
    env.insert("WINEPREFIX", prefix);
    env.insert("HOME", home);
    env.insert("WINEDEBUG", "-all");
    env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
    // Qt's warnings reach standard error although the program is a GUI program.
    env.insert("QT_FORCE_STDERR_LOGGING", "1");
}

QString WinePrefix::driveC() const
{
    return env.value("WINEPREFIX") + "/drive_c";
}

bool WinePrefix::boot()
{
    // wineboot returns while the services it started still write the devices they find to the
    // registry: a test's snapshot of the prefix taken then can change under it. Waiting for
    // the server to end waits for them.
    QByteArray said;
    if (runTool({"wineboot", "-i"}, 180000, &said) != 0 ||
        runTool({"wineserver", "-w"}, 60000, &said) != 0) {
        qWarning("%s", said.constData());
        return false;
    }
    return QDir(driveC() + "/windows/system32").exists();
}

bool WinePrefix::start(QProcess& p, const QStringList& args, const QString& folder, Trace trace)
{
    QProcessEnvironment e = env;
    if (trace == Trace::Loader)
        e.insert("WINEDEBUG", "-all,+loaddll,err+quartz");
    p.setProcessEnvironment(e);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    const QStringList command = runAs + QStringList{"wine"} + args;
    p.start(command.first(), command.mid(1));
    return p.waitForStarted(10000);
}

int WinePrefix::run(const QStringList& args, int ms, QByteArray* output)
{
    QProcess p;
    if (!start(p, args))
        return -1;
    const int code = exitCodeWithin(p, ms);
    if (output)
        *output = p.readAllStandardOutput();
    return code;
}

void WinePrefix::stop()
{
    runTool({"wineserver", "-k"}, 20000);
}

int WinePrefix::runTool(const QStringList& args, int ms, QByteArray* output)
{
    const QStringList command = runAs + args;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    const int code = exitCodeWithin(p, ms);
    if (output)
        *output =
            QString("%1: exit code %2\n").arg(args.join(' ')).arg(code).toLocal8Bit() + p.readAll();
    return code;
}

namespace WineRun {

void log(const QByteArray& output)
{
    for (const QByteArray& line : output.trimmed().split('\n'))
        qInfo("%s", line.trimmed().constData());
}

QString failedCases(const QByteArray& output)
{
    QStringList failed;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("FAIL"))
            failed << QString::fromUtf8(line);
    return failed.join('\n');
}

quint32 titledWindow(XDisplay& x, const QString& title, const QSize& size, QProcess& owner, int ms)
{
    quint32 found = 0;
    // Either the window or the program's end, whichever comes first.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (quint32 w : x.children(x.root())) {
                if (x.title(w) == title && x.isViewable(w) &&
                    (size.isEmpty() || x.geometry(w).size() == size)) {
                    found = w;
                    return true;
                }
            }
            return owner.state() == QProcess::NotRunning;
        },
        ms));
    return found;
}

bool endsWith(QProcess& p, int ms, int code)
{
    // waitForFinished() is false for a program that has already ended.
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(ms)) {
        qWarning("still running after %d ms", ms);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != code) {
        qWarning("exit code %d, wanted %d; standard error:\n%s", p.exitCode(), code,
                 p.readAllStandardError().right(3000).constData());
        return false;
    }
    return true;
}

} // namespace WineRun
