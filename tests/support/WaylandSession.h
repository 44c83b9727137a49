#ifndef WAYLANDSESSION_H
#define WAYLANDSESSION_H

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// A headless Wayland compositor of the test's own, run by the test user (sway refuses root),
// and the programs a case runs in its session with a real session's environment: the Wayland
// socket and XDG_SESSION_TYPE, no X display, no Qt platform chosen. The real executable is copied
// into a folder of the session, owned by that user, with the case's settings file beside it.
class WaylandSession
{
public:
    enum class Compositor { Sway, Weston };

    // Sway gets the outputs' lines of its configuration ("output NAME resolution ..."), weston
    // its one output's size ("800x600"). Ready (isReady) once the compositor's socket is there
    // and its desktop shows: sway's bar on every output, weston's panel and background.
    // Sway's configuration gets the lines of config too. When the session's files cannot be
    // made, no compositor starts: isReady is false and log begins with what failed.
    WaylandSession(Compositor compositor, const QStringList& outputs, const QByteArray& ini,
                   const QStringList& config = QStringList());
    // A sway whose outputs (WL-1, ...) are windows of the parent session's sway: an output goes
    // for real when the parent closes its window (headless outputs cannot be unplugged).
    WaylandSession(const WaylandSession& parent, int outputs, const QByteArray& ini);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool isReady() const;
    QString log() const;
    QString programPath() const;
    QString iniPath() const;
    // A run flag or setting as the file holds it now ("" when absent).
    QString flag(const QString& name) const;
    QProcessEnvironment environment() const;

    // Starts the program with args in the session, with the variables of env ("NAME=value") on
    // top of the session's; a bare "NAME" takes that variable away.
    void start(QProcess& p, const QStringList& args, const QStringList& env = QStringList());
    // Starts a program of the build in the session: copied into the session's folder first, as
    // the test user may not reach the build folder.
    // False, with the reason in the log, when the copy cannot be made or the program not started.
    [[nodiscard]] bool startCopy(QProcess& p, const QString& program,
                                 const QStringList& args = QStringList());
    // Runs a command-line tool in the session and waits for it; its output when out is given.
    [[nodiscard]] bool run(const QString& tool, const QStringList& args, QByteArray* out = nullptr);
    // Sway's IPC: "swaymsg args".
    [[nodiscard]] bool swaymsg(const QStringList& args)
    {
        return run(QStringLiteral("swaymsg"), args);
    }
    // What one output shows, in device pixels (grim on sway, weston's screenshooter on weston,
    // which has one output and ignores the name); with the pointer when withPointer (sway).
    QImage screenshot(const QString& output, bool withPointer = false);

    QTemporaryDir dir;
    QProcess process;

private:
    QString runtimeDir() const;
    // Copies the program and settings in, hands the folders to the test user; false, with the
    // reason in failure, when one of them cannot be made.
    bool prepare(const QByteArray& ini);
    // Writes a file the test user reads.
    bool writeForUser(const QString& path, const QByteArray& bytes, int mode);
    bool fail(const QString& what);
    bool desktopShows();
    void startCompositor(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env);

    Compositor kind;
    // The first step of making the session's files that failed; empty when all were made.
    QString failure;
};

#endif
