#ifndef WINEPREFIX_H
#define WINEPREFIX_H

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

class QProcess;
class XDisplay;

// A Wine prefix of a test's own, on the test's X server: no Mono or Gecko downloads offered,
// no desktop menu entries, a home folder of its own, and the Windows Qt left to pick its own
// platform. Programs may run as another user (runAs: a command that runs the rest as that user).
class WinePrefix
{
public:
    WinePrefix(const QString& prefix, const QString& home);

    QProcessEnvironment& environment() { return env; }
    QString driveC() const;
    void setRunAs(const QStringList& command) { runAs = command; }

    // Makes the prefix (wineboot -i) and waits until the programs that started have ended; true
    // when it holds a Windows folder afterwards.
    [[nodiscard]] bool boot();
    // With Trace::Loader, Wine reports on standard error every DLL the program loads, and the
    // errors of its media graph.
    enum class Trace { None, Loader };
    // Starts "wine args" in folder (the current one when empty); false when it did not start.
    [[nodiscard]] bool start(QProcess& p, const QStringList& args,
                             const QString& folder = QString(), Trace trace = Trace::None);
    // Runs "wine args" to its end; its exit code, or -1 when it did not end within ms (it is
    // then killed). output, when given, receives its standard output.
    int run(const QStringList& args, int ms, QByteArray* output = nullptr);
    // Ends every program of the prefix (wineserver -k).
    void stop();

private:
    // Runs a Wine tool (not a program in the prefix) to its end; its exit code, or -1 when it
    // did not end within ms. output, when given, receives the command and all it printed.
    int runTool(const QStringList& args, int ms, QByteArray* output = nullptr);

    QProcessEnvironment env;
    QStringList runAs;
};

// The reports of the Win32 test programs (tests/windows/report.h), and waits on what they start.
namespace WineRun {

// A report, line by line in the test's log.
void log(const QByteArray& output);
// The report's failed cases, one per line; empty when none failed.
QString failedCases(const QByteArray& output);
// A viewable top-level window with this title (and size, when not empty) while owner runs;
// 0 when none came within ms or owner ended first.
quint32 titledWindow(XDisplay& x, const QString& title, const QSize& size, QProcess& owner, int ms);
// Whether p ends (or has ended) within ms with this exit code; says why not in the log.
bool endsWith(QProcess& p, int ms, int code);

} // namespace WineRun

#endif
