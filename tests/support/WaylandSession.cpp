/*
 * Builds a throwaway desktop for a test: a temporary folder holding the program, its settings and
 * a runtime directory, and a compositor whose socket lies in that directory. Both constructors go
 * through prepare() and then startCompositor(), which waits for the sockets and then for a
 * screenshot that shows the desktop. The first failure is kept in failure, which holds isReady()
 * at false and heads log(). Programs and tools started later take their variables from
 * environment(), which is derived from the compositor's own, and run through TestUser::command(),
 * so they have the same user as the compositor.
 */
#include "tests/support/WaylandSession.h"

#include "tests/support/TestUser.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>
#include <QTest>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The outputs as sway's configuration sets them; no Xwayland, so no X display in the session;
// a bar in a colour no scene shows, so that a screenshot tells whether it is covered.
QByteArray swayConfig(const QStringList& outputs)
{
    QByteArray config = "xwayland disable\n";
    for (const QString& output : outputs)
        config += output.toUtf8() + '\n';
    config += "bar {\n    position top\n    colors {\n        background #ff00ff\n    }\n}\n";
    return config;
}

} // namespace

WaylandSession::WaylandSession(Compositor compositor, const QStringList& outputs,
                               const QByteArray& ini, const QStringList& config)
    : kind(compositor)
{
    if (!prepare(ini))
        return;
    // Built from nothing, so that the display, session and Qt variables of whoever runs the tests
    // don't reach the compositor; only PATH is taken over, to find the tools.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    if (kind == Compositor::Sway) {
        const QString configFile = dir.filePath(QStringLiteral("sway.conf"));
        if (!writeForUser(configFile,
                          swayConfig(outputs) + config.join(QLatin1Char('\n')).toUtf8() + '\n',
                          0644))
            return;
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        // One headless output for each entry of outputs, so each entry must configure a different
        // output.
        env.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QString::number(outputs.size()));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        startCompositor(QStringLiteral("sway"), {QStringLiteral("-c"), configFile}, env);
    } else {
        // "800x600" gives the width 800 and the height 600; value() yields an empty string for a
        // missing part instead of failing.
        const QStringList size = outputs.value(0).split(QLatin1Char('x'));
        // The socket name must be the one isReady() and environment() expect. --debug lets an
        // ordinary client take screenshots, which screenshot() needs.
        startCompositor(QStringLiteral("weston"),
                        {QStringLiteral("--backend=headless-backend.so"),
                         QStringLiteral("--use-pixman"), QStringLiteral("--debug"),
                         QStringLiteral("--no-config"), QStringLiteral("--socket=wayland-1"),
                         QStringLiteral("--width=") + size.value(0),
                         QStringLiteral("--height=") + size.value(1)},
                        env);
    }
}

WaylandSession::WaylandSession(const WaylandSession& parent, int outputs, const QByteArray& ini)
    : kind(Compositor::Sway)
{
    if (!prepare(ini))
        return;
    QProcessEnvironment env = parent.environment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    // A bare socket name would be looked up in XDG_RUNTIME_DIR, which is now this session's own
    // folder, so the parent's socket is given by its full path.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"),
               parent.runtimeDir() + QStringLiteral("/wayland-1"));
    // environment() builds on these variables: a SWAYSOCK left here would aim swaymsg at the
    // parent until the nested sway has its own IPC socket.
    env.remove(QStringLiteral("SWAYSOCK"));
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_WL_OUTPUTS"), QString::number(outputs));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    const QString config = dir.filePath(QStringLiteral("sway.conf"));
    if (!writeForUser(config, swayConfig(QStringList()), 0644))
        return;
    startCompositor(QStringLiteral("sway"), {QStringLiteral("-c"), config}, env);
}

bool WaylandSession::prepare(const QByteArray& ini)
{
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder: ") + dir.errorString());
    for (const QString& name : {QStringLiteral("run"), QStringLiteral("shots")}) {
        if (!QDir(dir.path()).mkdir(name))
            return fail(QStringLiteral("cannot make ") + dir.filePath(name));
    }
    // MARIVO_EXECUTABLE is joined to string literals here, so the build must define it as a quoted
    // path.
    if (!QFile::copy(QStringLiteral(MARIVO_EXECUTABLE), programPath()))
        return fail(QStringLiteral("cannot copy " MARIVO_EXECUTABLE " to ") + programPath());
    // An empty ini leaves no settings file at all, not an empty one; it is then also left out of
    // the paths below, as changing the mode of an absent file would fail.
    if (!ini.isEmpty() && !writeFile(iniPath(), ini))
        return fail(QStringLiteral("cannot write ") + iniPath());
    QStringList paths{programPath(), dir.filePath(QStringLiteral("shots"))};
    if (!ini.isEmpty())
        paths << iniPath();
    for (const QString& path : paths) {
        // 0755 keeps the program executable; the owner can write in either case, so the program
        // can save to its settings file.
        if (!TestUser::giveAway(path, true, QFileInfo(path).isDir() ? 0700 : 0755))
            return fail(QStringLiteral("cannot hand to the test user: ") + path);
    }
    // The XDG base directory rules ask for a runtime directory owned by its user with mode 0700.
    for (const QString& path : {runtimeDir(), dir.path()}) {
        if (!TestUser::giveAway(path, true, 0700))
            return fail(QStringLiteral("cannot hand to the test user: ") + path);
    }
    return true;
}

bool WaylandSession::writeForUser(const QString& path, const QByteArray& bytes, int mode)
{
    if (!writeFile(path, bytes))
        return fail(QStringLiteral("cannot write ") + path);
    if (!TestUser::giveAway(path, true, mode))
        return fail(QStringLiteral("cannot hand to the test user: ") + path);
    return true;
}

bool WaylandSession::fail(const QString& what)
{
    if (failure.isEmpty())
        failure = what;
    return false;
}

void WaylandSession::startCompositor(const QString& program, const QStringList& args,
                                     const QProcessEnvironment& env)
{
    const QStringList command = TestUser::command(program, args);
    process.setProcessEnvironment(env);
    // Merged so that the single readAll() in log() also returns what the compositor writes to
    // standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    (void)QTest::qWaitFor([this] { return isReady() || process.state() == QProcess::NotRunning; },
                          10000);
    // The bar and the shell's panel are clients of their own, shown some time after the socket
    // is there: a case starts on a desktop that shows them, so that covering them means something.
    if (isReady() && !QTest::qWaitFor([this] { return desktopShows(); }, 10000))
        fail(kind == Compositor::Sway ? QStringLiteral("the bar did not show on every output")
                                      : QStringLiteral("weston's shell did not show"));
}

// Sway's bar: its colour along the top row of every output. Weston's shell: its panel at the top
// and its background below, where the output is black before.
bool WaylandSession::desktopShows()
{
    // Checks one pixel: with is true it must have the colour, with is false any other. A null shot
    // or a point outside it fails both ways, so a screenshot that could not be taken means another
    // try.
    const auto shows = [](const QImage& shot, const QPoint& at, QRgb colour, bool is) {
        return !shot.isNull() && shot.valid(at) && (shot.pixel(at) == colour) == is;
    };
    const QRgb black = qRgb(0, 0, 0);
    if (kind == Compositor::Weston) {
        // Format_RGB32 makes pixel() return full alpha, as qRgb() does, so the comparison rests on
        // the colour alone.
        const QImage shot = screenshot(QString()).convertToFormat(QImage::Format_RGB32);
        const QPoint panel(shot.width() / 2, 4);
        return shows(shot, panel, black, false) && shows(shot, shot.rect().center(), black, false);
    }
    QByteArray json;
    if (!run(QStringLiteral("swaymsg"),
             {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_outputs")}, &json))
        return false;
    const QJsonArray outputs = QJsonDocument::fromJson(json).array();
    for (const QJsonValue& output : outputs) {
        if (!output[QLatin1String("active")].toBool())
            continue;
        const QImage shot = screenshot(output[QLatin1String("name")].toString())
                                .convertToFormat(QImage::Format_RGB32);
        // On an output 800 pixels wide these are x = 200, 400 and 600; one miss means the bar is
        // not fully there yet.
        for (const int x : {shot.width() / 4, shot.width() / 2, shot.width() * 3 / 4}) {
            if (!shows(shot, QPoint(x, 0), qRgb(255, 0, 255), true))
                return false;
        }
    }
    // A reply that lists no outputs or is no JSON array skips the loop and must not count as
    // shown.
    return !outputs.isEmpty();
}

WaylandSession::~WaylandSession()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // The compositor gets five seconds to close in order before it is killed. It has to be gone
    // before dir, declared ahead of process and so destroyed after it, removes the folder with its
    // sockets.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool WaylandSession::isReady() const
{
    if (!failure.isEmpty() || process.state() != QProcess::Running)
        return false;
    const QDir run(runtimeDir());
    // QDir lists sockets only under QDir::System. The exact name also keeps the wayland-1.lock
    // file beside the socket from matching.
    const bool socket = !run.entryList({QStringLiteral("wayland-1")}, QDir::System).isEmpty();
    // Sway puts its user and process numbers into the name of its IPC socket, hence the pattern.
    const bool ipc = kind != Compositor::Sway ||
                     !run.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System).isEmpty();
    return socket && ipc;
}

QString WaylandSession::log() const
{
    // Reading empties the buffer: each call returns only the output since the last one, while
    // failure is repeated every time.
    const QString said = QString::fromLocal8Bit(const_cast<QProcess&>(process).readAll());
    return failure.isEmpty() ? said : failure + QLatin1Char('\n') + said;
}

QString WaylandSession::programPath() const
{
    return dir.filePath(QStringLiteral("Marivo"));
}

QString WaylandSession::iniPath() const
{
    return dir.filePath(QStringLiteral("Marivo.ini"));
}

QString WaylandSession::flag(const QString& name) const
{
    // Opened anew on each call to pick up what the program has written since. A name without a
    // group is looked up in the file's [General] section.
    return QSettings(iniPath(), QSettings::IniFormat).value(name).toString();
}

QString WaylandSession::runtimeDir() const
{
    return dir.filePath(QStringLiteral("run"));
}

QProcessEnvironment WaylandSession::environment() const
{
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-1"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Mesa's software rasteriser, as in every other case.
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    for (const QString& name : process.processEnvironment().keys()) {
        // These configure a compositor, not its clients; without this, a nested sway would also
        // inherit those its constructor doesn't set, such as WLR_HEADLESS_OUTPUTS.
        if (name.startsWith(QLatin1String("WLR_")))
            env.remove(name);
    }
    const QStringList ipc =
        QDir(runtimeDir()).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (!ipc.isEmpty())
        env.insert(QStringLiteral("SWAYSOCK"), QDir(runtimeDir()).filePath(ipc.first()));
    return env;
}

void WaylandSession::start(QProcess& p, const QStringList& args, const QStringList& env)
{
    QProcessEnvironment e = environment();
    // Only the first '=' separates: "A=b=c" sets A to "b=c". The entries apply in order, so a
    // later one for the same variable wins.
    for (const QString& variable : env) {
        if (variable.contains(QLatin1Char('=')))
            e.insert(variable.section(QLatin1Char('='), 0, 0),
                     variable.section(QLatin1Char('='), 1));
        else
            e.remove(variable);
    }
    const QStringList command = TestUser::command(programPath(), args);
    p.setProcessEnvironment(e);
    p.start(command.first(), command.mid(1));
}

bool WaylandSession::startCopy(QProcess& p, const QString& program, const QStringList& args)
{
    // Copies are told apart by file name alone: a second start reuses the first copy, even for a
    // program of that name from another folder.
    const QString copy = dir.filePath(QFileInfo(program).fileName());
    if (!QFile::exists(copy) && !QFile::copy(program, copy)) {
        qWarning("WaylandSession: cannot copy %s to %s", qPrintable(program), qPrintable(copy));
        return false;
    }
    const QStringList command = TestUser::command(copy, args);
    p.setProcessEnvironment(environment());
    p.start(command.first(), command.mid(1));
    if (!p.waitForStarted(10000)) {
        qWarning("WaylandSession: %s did not start: %s", qPrintable(copy),
                 qPrintable(p.errorString()));
        return false;
    }
    return true;
}

bool WaylandSession::run(const QString& tool, const QStringList& args, QByteArray* out)
{
    QProcess p;
    const QStringList command = TestUser::command(tool, args);
    p.setProcessEnvironment(environment());
    // A tool that picks its own file name, as weston-screenshooter does, writes to its working
    // directory, so it has to be the one screenshot() searches.
    p.setWorkingDirectory(dir.filePath(QStringLiteral("shots")));
    p.start(command.first(), command.mid(1));
    const bool done = p.waitForFinished(20000);
    if (out)
        *out = p.readAllStandardOutput();
    // A tool still running after 20 seconds counts as failed, and p kills it on destruction. By
    // then out already holds whatever was printed.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QImage WaylandSession::screenshot(const QString& output, bool withPointer)
{
    QDir shots(dir.filePath(QStringLiteral("shots")));
    // With the old pictures gone, a file found below can only come from this call, and first()
    // needs no knowledge of its name.
    for (const QString& old : shots.entryList(QDir::Files))
        shots.remove(old);
    bool taken = false;
    if (kind == Compositor::Sway) {
        QStringList args{QStringLiteral("-o"), output, shots.filePath(QStringLiteral("shot.png"))};
        if (withPointer)
            args.prepend(QStringLiteral("-c"));
        taken = run(QStringLiteral("grim"), args);
    } else {
        taken = run(QStringLiteral("weston-screenshooter"), {});
    }
    const QStringList files = shots.entryList({QStringLiteral("*.png")}, QDir::Files);
    // A null image stands for each kind of failure: the tool failed, left no file, or left one
    // that cannot be read.
    return taken && !files.isEmpty() ? QImage(shots.filePath(files.first())) : QImage();
}
