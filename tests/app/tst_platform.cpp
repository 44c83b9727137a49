#include "app/QtQuitOnSignal.h"
#include "platform/files.h"
#include "platform/windowing.h"
#include "render/view/QtWidgetGL.h"
#include "tests/support/ChildRun.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QOpenGLWidget>
#include <QtTest>

#include <GL/gl.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A host window that is destroyed when it goes out of scope unless the test destroyed it
// already. Declared before the view it holds, so that the view goes first.
class Host
{
public:
    Host(XDisplay& display, const QRect& geometry) : x(display), id(display.createWindow(geometry))
    {}
    ~Host()
    {
        if (id == XCB_WINDOW_NONE)
            return;
        // Qt sends its own requests lazily: let it destroy the view's window first, or its
        // late request meets a window the server already took down with the host.
        if (!QTest::qWaitFor([this] { return x.children(id).isEmpty(); }))
            qWarning("host window 0x%x still holds a window", id);
        x.destroyWindow(id);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void destroy()
    {
        x.destroyWindow(id);
        id = XCB_WINDOW_NONE;
    }

    XDisplay& x;
    xcb_window_t id;
};

// A GL view in one colour that reports what the close rule makes of its native events.
class View : public QOpenGLWidget
{
public:
    static constexpr QRgb colour = 0x2060c0;

    int frames = 0;
    QVector<int> seen;    // response types of every native event, in arrival order
    QVector<int> closing; // those the rule took as a request to close

protected:
    void paintGL() override
    {
        glClearColor(qRed(colour) / 255.0f, qGreen(colour) / 255.0f, qBlue(colour) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ++frames;
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override
#else
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override
#endif
    {
        const int type = static_cast<xcb_generic_event_t*>(message)->response_type & ~0x80;
        seen.append(type);
        if (Platform::closesOnNativeMessage(eventType.constData(), message)) {
            closing.append(type);
            // Closed once Qt has dealt with the event itself.
            QTimer::singleShot(0, this, &QWidget::close);
        }
        return QOpenGLWidget::nativeEvent(eventType, message, result);
    }
};

// The view base on its own; until it is shown no GL context exists.
class BareView : public QtWidgetGL
{
protected:
    void drawScene() override {}
};

enum class Action { DestroyHost, DeleteRequest, TakeFocusRequest, Resize };

// A second process of this program (tests/support/ChildRun): its event loop ends at the first
// stop signal, and then it hangs the way a program stuck on its way out would, until something
// ends it.
void hangAfterStop()
{
    QtQuitOnSignal stopRequests;
    QTimer::singleShot(0, [] {
        std::puts("running");
        std::fflush(stdout);
    });
    QApplication::exec();
    std::puts("stopping");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// The descriptors this process has open now.
QSet<int> openDescriptors()
{
    QSet<int> result;
    const QStringList names =
        QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Leaves out the one the listing itself had open.
    for (const QString& name : names) {
        if (::fcntl(name.toInt(), F_GETFD) != -1)
            result.insert(name.toInt());
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Platform::SessionType)
Q_DECLARE_METATYPE(Platform::XServer)

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void glDriverLoadedEarlyOnlyForLeakReports();
    void describesForeignWindows_data();
    void describesForeignWindows();
    void embedShowsWidgetInsideHost_data();
    void embedShowsWidgetInsideHost();
    void closesOnNativeMessage_data();
    void closesOnNativeMessage();
    void ignoresMissingOrForeignMessages();
    void leavesServerSaverAlone();
    void stopSignalSocketsStayPrivate();
    void secondStopSignalEndsHungProcess_data();
    void secondStopSignalEndsHungProcess();
    void fullScreenPlatformFollowsSession_data();
    void fullScreenPlatformFollowsSession();
    void waylandOnlyWhereTheXServerIsXwayland_data();
    void waylandOnlyWhereTheXServerIsXwayland();
    void privateFolder_data();
    void privateFolder();
    void privateGroup_data();
    void privateGroup();
    void hungProcess();

private:
    // Shows a view embedded in host at the host's size, embedding it before or after it is
    // first shown, and waits for it to paint.
    bool showEmbedded(View& view, xcb_window_t host, bool shownFirst = false);

    XDisplay x;
};

void TestPlatform::initTestCase()
{
    QVERIFY(x.ok());
}

// Runs before any case that draws. Only the AddressSanitizer build loads Mesa's driver before
// the program uses GL (kept loaded for the leak report); a plain program, view base included,
// loads it when it first draws.
void TestPlatform::glDriverLoadedEarlyOnlyForLeakReports()
{
    {
        BareView view;
        view.resize(32, 32);
    }
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const bool loaded = maps.readAll().contains("/swrast_dri.so");
#if defined(__SANITIZE_ADDRESS__)
    QVERIFY2(loaded, "the GL driver is not pinned under AddressSanitizer");
#else
    QVERIFY2(!loaded, "a plain build loads the GL driver before drawing");
#endif
}

void TestPlatform::describesForeignWindows_data()
{
    QTest::addColumn<qlonglong>("handle");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    const xcb_window_t gone = x.createWindow(QRect(0, 0, 50, 50));
    x.destroyWindow(gone);
    QTest::newRow("zero") << 0LL << false << 0 << 0;
    QTest::newRow("negative") << -5LL << false << 0 << 0;
    QTest::newRow("beyond 32 bits") << 0x100000000LL << false << 0 << 0;
    QTest::newRow("destroyed") << qlonglong(gone) << false << 0 << 0;
    QTest::newRow("320x240") << qlonglong(x.createWindow(QRect(10, 20, 320, 240))) << true << 320
                             << 240;
    QTest::newRow("17x33") << qlonglong(x.createWindow(QRect(0, 0, 17, 33))) << true << 17 << 33;
}

void TestPlatform::describesForeignWindows()
{
    QFETCH(qlonglong, handle);
    QFETCH(bool, exists);
    QFETCH(int, width);
    QFETCH(int, height);

    QCOMPARE(Platform::windowExists(handle), exists);
    const Platform::Rect r = Platform::clientRect(handle);
    QCOMPARE(r.left, 0);
    QCOMPARE(r.top, 0);
    QCOMPARE(r.right, width);
    QCOMPARE(r.bottom, height);
}

bool TestPlatform::showEmbedded(View& view, xcb_window_t host, bool shownFirst)
{
    const Platform::Rect r = Platform::clientRect(host);
    view.resize(r.right - r.left, r.bottom - r.top);
    const auto painted = [&view] { return view.frames > 0; };
    if (shownFirst) {
        view.show();
        if (!QTest::qWaitFor(painted))
            return false;
    }
    if (!Platform::embed(view.winId(), host))
        return false;
    view.show();
    return QTest::qWaitFor(painted);
}

void TestPlatform::embedShowsWidgetInsideHost_data()
{
    QTest::addColumn<QRect>("hostGeometry");
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("host at origin") << QRect(0, 0, 320, 240) << false;
    QTest::newRow("host away from origin") << QRect(150, 90, 200, 300) << false;
    QTest::newRow("view already shown") << QRect(40, 30, 320, 240) << true;
}

void TestPlatform::embedShowsWidgetInsideHost()
{
    QFETCH(QRect, hostGeometry);
    QFETCH(bool, shownFirst);
    Host host(x, hostGeometry);
    View view;
    QVERIFY(showEmbedded(view, host.id, shownFirst));
    const auto id = xcb_window_t(view.winId());

    QTRY_VERIFY(x.children(host.id).contains(id));
    QTRY_COMPARE(x.geometry(id), QRect(QPoint(0, 0), hostGeometry.size()));
    QCOMPARE(view.size(), hostGeometry.size());

    // The host shows the view's frames, and further frames keep coming.
    const auto shown = [&] {
        return TestSupport::meanColor(x.image(host.id), hostGeometry.width() / 2,
                                      hostGeometry.height() / 2, 2);
    };
    QTRY_VERIFY2(TestSupport::near(shown(), QColor(View::colour), 2),
                 qPrintable(TestSupport::describe(shown())));
    const int frames = view.frames;
    view.update();
    QTRY_VERIFY(view.frames > frames);

    // Qt still sizes the window in place: it stays in the host's corner.
    view.resize(hostGeometry.size() / 2);
    QTRY_COMPARE(x.geometry(id), QRect(QPoint(0, 0), hostGeometry.size() / 2));
    QVERIFY(x.children(host.id).contains(id));
}

void TestPlatform::closesOnNativeMessage_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("eventType");
    QTest::addColumn<bool>("closes");

    QTest::newRow("host destroyed") << Action::DestroyHost << int(XCB_DESTROY_NOTIFY) << true;
    QTest::newRow("delete request") << Action::DeleteRequest << int(XCB_CLIENT_MESSAGE) << true;
    QTest::newRow("take-focus request")
        << Action::TakeFocusRequest << int(XCB_CLIENT_MESSAGE) << false;
    QTest::newRow("resized") << Action::Resize << int(XCB_CONFIGURE_NOTIFY) << false;
}

void TestPlatform::closesOnNativeMessage()
{
    QFETCH(Action, action);
    QFETCH(int, eventType);
    QFETCH(bool, closes);

#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer, Mesa's software driver writes into the buffer of a plain GL window
    // that the server has just destroyed with its host and crashes. The program's own preview
    // meets the same event in the end-to-end runs, which pass under the sanitizer.
    if (action == Action::DestroyHost)
        QSKIP("the GL driver crashes on a destroyed window under AddressSanitizer");
#endif
    Host host(x, QRect(0, 0, 160, 120));
    View view;
    QVERIFY(showEmbedded(view, host.id));
    const auto id = xcb_window_t(view.winId());
    view.seen.clear();

    switch (action) {
    case Action::DestroyHost:
        // Qt goes on to unmap and destroy a window the server has already taken down with
        // the host; the X errors it logs for that are expected.
        host.destroy();
        break;
    case Action::DeleteRequest:
        x.sendProtocolMessage(id, "WM_DELETE_WINDOW");
        break;
    case Action::TakeFocusRequest:
        x.sendProtocolMessage(id, "WM_TAKE_FOCUS");
        break;
    case Action::Resize: {
        const uint32_t size[] = {100, 80};
        xcb_configure_window(x.connection(), id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size);
        x.sync();
        break;
    }
    }

    // Qt's own client messages may arrive first: wait for the outcome that is expected.
    if (closes)
        QTRY_VERIFY(view.closing.contains(eventType));
    else
        QTRY_VERIFY(view.seen.contains(eventType));
    if (closes) {
        QTRY_VERIFY(!view.isVisible());
    } else {
        QVERIFY(view.closing.isEmpty());
        QVERIFY(view.isVisible());
    }
}

void TestPlatform::ignoresMissingOrForeignMessages()
{
    xcb_destroy_notify_event_t destroyed;
    std::memset(&destroyed, 0, sizeof destroyed);
    destroyed.response_type = XCB_DESTROY_NOTIFY;
    QVERIFY(Platform::closesOnNativeMessage("xcb_generic_event_t", &destroyed));
    QVERIFY(!Platform::closesOnNativeMessage("xcb_generic_event_t", nullptr));
    QVERIFY(!Platform::closesOnNativeMessage("windows_generic_MSG", &destroyed));
}

void TestPlatform::leavesServerSaverAlone()
{
    xcb_connection_t* c = x.connection();
    const auto state = [c] {
        const auto r = xReply(xcb_get_screen_saver_reply(c, xcb_get_screen_saver(c), nullptr));
        return r ? QVector<int>{r->timeout, r->interval, r->prefer_blanking, r->allow_exposures}
                 : QVector<int>();
    };
    const QVector<int> before = state();
    QVERIFY(!before.isEmpty());
    Platform::setScreenSaverRunning(true);
    QCOMPARE(state(), before);
    Platform::setScreenSaverRunning(false);
    QCOMPARE(state(), before);
}

// The stop-signal handler's socket pair blocks neither the handler nor the event loop, and
// programs we start do not inherit it.
void TestPlatform::stopSignalSocketsStayPrivate()
{
    const QSet<int> before = openDescriptors();
    {
        QtQuitOnSignal stopRequests;
        const QSet<int> added = openDescriptors() - before;
        QCOMPARE(added.size(), 2);
        for (int fd : added) {
            char target[64] = {};
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
            QVERIFY(::readlink(link.constData(), target, sizeof target - 1) > 0);
            QVERIFY2(qstrncmp(target, "socket:", 7) == 0, target);
            QVERIFY2(::fcntl(fd, F_GETFL) & O_NONBLOCK, qPrintable(QString::number(fd)));
            QVERIFY2(::fcntl(fd, F_GETFD) & FD_CLOEXEC, qPrintable(QString::number(fd)));
        }
    }
    QCOMPARE(openDescriptors(), before);
}

void TestPlatform::secondStopSignalEndsHungProcess_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("SIGTERM, SIGTERM") << int(SIGTERM) << int(SIGTERM);
    QTest::newRow("SIGINT, SIGHUP") << int(SIGINT) << int(SIGHUP);
    QTest::newRow("SIGHUP, SIGINT") << int(SIGHUP) << int(SIGINT);
}

void TestPlatform::secondStopSignalEndsHungProcess()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildRun::start(process, QStringLiteral("hungProcess"));
    QByteArray out;
    const auto says = [&](const char* line) {
        return QTest::qWaitFor(
                   [&] {
                       out += process.readAllStandardOutput();
                       return out.contains(line) || process.state() == QProcess::NotRunning;
                   },
                   10000) &&
               out.contains(line);
    };
    QVERIFY2(says("running"), out.constData());
    ::kill(pid_t(process.processId()), first);
    QVERIFY2(says("stopping"), out.constData());
    ::kill(pid_t(process.processId()), second);
    const bool ended = process.waitForFinished(10000);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    QVERIFY2(ended, "a second stop signal left the process running");
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), second);
}

void TestPlatform::fullScreenPlatformFollowsSession_data()
{
    // A null value is a variable that is not set; "x11" as the X display is the test's own
    // X server (an Xvfb), ":9999" one that does not answer.
    QTest::addColumn<QByteArray>("xDisplay");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("socket");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("chosen");   // QT_QPA_PLATFORM the user set
    QTest::addColumn<QByteArray>("platform"); // QT_QPA_PLATFORM afterwards
    const QByteArray unset;
    const QByteArray x11 = "x11";
    const QByteArray gone = ":9999";
    const QByteArray both = "wayland;xcb";
    const QByteArray x11First = "xcb;wayland";
    QTest::newRow("wayland session")
        << x11 << QByteArray("wayland-1") << unset << QByteArray("wayland") << unset << both;
    QTest::newRow("started from a console")
        << unset << QByteArray("wayland-1") << unset << QByteArray("tty") << unset << both;
    QTest::newRow("no session type")
        << unset << QByteArray("wayland-1") << unset << unset << unset << both;
    QTest::newRow("socket handed over")
        << unset << unset << QByteArray("5") << QByteArray("tty") << unset << both;
    QTest::newRow("x11 session, nested compositor's socket")
        << x11 << QByteArray("wayland-1") << unset << QByteArray("x11") << unset << x11First;
    QTest::newRow("X11 in capitals")
        << x11 << QByteArray("wayland-1") << unset << QByteArray("X11") << unset << x11First;
    QTest::newRow("X from a console, nested compositor's socket")
        << x11 << QByteArray("wayland-1") << unset << QByteArray("tty") << unset << x11First;
    QTest::newRow("X without session type, socket handed over")
        << x11 << unset << QByteArray("5") << unset << unset << x11First;
    QTest::newRow("from a console, X display that does not answer")
        << gone << QByteArray("wayland-1") << unset << QByteArray("tty") << unset << both;
    QTest::newRow("no compositor")
        << x11 << unset << unset << QByteArray("wayland") << unset << unset;
    QTest::newRow("empty socket name")
        << unset << QByteArray("") << unset << QByteArray("wayland") << unset << unset;
    QTest::newRow("the user's choice")
        << x11 << QByteArray("wayland-1") << unset << QByteArray("tty") << QByteArray("xcb")
        << QByteArray("xcb");
}

// Which platform the full-screen saver asks Qt for, by what the environment says of the session
// and, where it does not tell, by the X server DISPLAY names.
void TestPlatform::fullScreenPlatformFollowsSession()
{
    QFETCH(QByteArray, xDisplay);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, socket);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, platform);
    const QByteArray ownX = qgetenv("DISPLAY");
    QVERIFY2(!ownX.isEmpty(), "the test needs its X server (with-xvfb)");
    const QList<QByteArray> names = {"DISPLAY",         "WAYLAND_DISPLAY",
                                     "WAYLAND_SOCKET",  "XDG_SESSION_TYPE",
                                     "QT_QPA_PLATFORM", "QT_WAYLAND_SHELL_INTEGRATION"};
    QMap<QByteArray, QByteArray> saved;
    for (const QByteArray& name : names) {
        if (qEnvironmentVariableIsSet(name.constData()))
            saved[name] = qgetenv(name.constData());
    }
    const auto set = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("DISPLAY", xDisplay == "x11" ? ownX : xDisplay);
    set("WAYLAND_DISPLAY", display);
    set("WAYLAND_SOCKET", socket);
    set("XDG_SESSION_TYPE", session);
    set("QT_QPA_PLATFORM", chosen);
    qunsetenv("QT_WAYLAND_SHELL_INTEGRATION");
    Platform::prepareForFullScreen(nullptr);
    const QByteArray result =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray();
    for (const QByteArray& name : names)
        set(name.constData(), saved.value(name));
    QCOMPARE(result, platform);
}

void TestPlatform::waylandOnlyWhereTheXServerIsXwayland_data()
{
    using Platform::SessionType;
    using Platform::XServer;
    QTest::addColumn<SessionType>("type");
    QTest::addColumn<XServer>("server");
    QTest::addColumn<bool>("wayland");
    const struct
    {
        const char* name;
        SessionType type;
        XServer server;
        bool wayland;
    } rows[] = {
        {"wayland, X11 display", SessionType::Wayland, XServer::Other, true},
        {"wayland, Xwayland", SessionType::Wayland, XServer::Xwayland, true},
        {"x11, Xwayland", SessionType::X11, XServer::Xwayland, false},
        {"x11, no X display", SessionType::X11, XServer::NotNamed, false},
        {"x11, unreachable", SessionType::X11, XServer::Unreachable, false},
        {"tty, X11 display", SessionType::Other, XServer::Other, false},
        {"tty, Xwayland", SessionType::Other, XServer::Xwayland, true},
        {"tty, no X display", SessionType::Other, XServer::NotNamed, true},
        {"tty, unreachable", SessionType::Other, XServer::Unreachable, true},
    };
    for (const auto& row : rows)
        QTest::addRow("%s", row.name) << row.type << row.server << row.wayland;
}

// The rule alone, by what the session type and the X server say.
void TestPlatform::waylandOnlyWhereTheXServerIsXwayland()
{
    QFETCH(Platform::SessionType, type);
    QFETCH(Platform::XServer, server);
    QFETCH(bool, wayland);
    QCOMPARE(Platform::fullScreenOnWayland(type, server), wayland);
}

void TestPlatform::privateFolder_data()
{
    QTest::addColumn<QString>("on"); // the folder that gets the access list: "folder" or "parent"
    QTest::addColumn<QString>("entry"); // setfacl -m's entry; none when empty
    QTest::addColumn<bool>("expected");
    QTest::newRow("closed folder") << "folder"
                                   << "" << true;
    QTest::newRow("another user may read by the access list") << "folder"
                                                              << "u:54321:rx" << true;
    QTest::newRow("another user may write by the access list") << "folder"
                                                               << "u:54321:rwx" << false;
    QTest::newRow("another group may write by the access list") << "folder"
                                                                << "g:54321:rwx" << false;
    QTest::newRow("another user may write the parent by its access list") << "parent"
                                                                          << "u:54321:rwx" << false;
}

// The mode bits show an access list's named entries only as the group's bits (the mask): a
// folder of a private group that another user may write through its access list is not private.
void TestPlatform::privateFolder()
{
    QFETCH(QString, on);
    QFETCH(QString, entry);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    const QString folder = dir.filePath("own");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(
        dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    if (!entry.isEmpty()) {
        QProcess setfacl;
        setfacl.setProcessChannelMode(QProcess::ForwardedChannels);
        setfacl.start("setfacl", {"-m", entry, on == "folder" ? folder : dir.path()});
        QVERIFY(setfacl.waitForFinished(10000) && setfacl.exitCode() == 0);
    }
    QCOMPARE(Platform::isPrivateFolder(folder.toStdWString()), expected);
}

void TestPlatform::privateGroup_data()
{
    QTest::addColumn<QByteArray>("others"); // passwd lines of other users
    QTest::addColumn<bool>("expected");
    QTest::newRow("alone in its group") << QByteArray() << true;
    QTest::newRow("group another user's primary group")
        << QByteArray("visitor:x:54322:54321::/nonexistent:/bin/false\n") << false;
}

// A group named as the user is the user's private group only while nobody else is in it, listed
// as a member or by their primary group. Run as user 54321, "marivo", in a mount namespace whose
// account files name that user, its group and the rows' other users.
void TestPlatform::privateGroup()
{
    QFETCH(QByteArray, others);
    QFETCH(bool, expected);
    if (ChildRun::isChild()) {
        QTemporaryDir dir;
        const QString folder = dir.filePath("own");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::WriteGroup | QFile::ExeGroup));
        QCOMPARE(Platform::isPrivateFolder(folder.toStdWString()), expected);
        return;
    }
    if (::geteuid() != 0)
        QSKIP("another user and a mount namespace need the suite to run as root");
    QTemporaryDir dir;
    const auto withLines = [&](const char* system, const QByteArray& lines) {
        QFile from(system);
        QFile to(dir.filePath(QFileInfo(system).fileName()));
        return from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly) &&
               to.write(from.readAll() + lines) > 0;
    };
    QVERIFY(withLines("/etc/passwd", "marivo:x:54321:54321::/nonexistent:/bin/false\n" + others));
    QVERIFY(withLines("/etc/group", "marivo:x:54321:\n"));
    const QString script = "mount --bind \"$1\"/passwd /etc/passwd && "
                           "mount --bind \"$1\"/group /etc/group && shift && "
                           "exec setpriv --reuid=54321 --regid=54321 --clear-groups \"$@\"";
    QProcess child;
    child.setProcessEnvironment(ChildRun::environment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString row = QString::fromLatin1(QTest::currentTestFunction()) + ':' +
                        QString::fromUtf8(QTest::currentDataTag());
    child.start("unshare", {"-m", "sh", "-c", script, "sh", dir.path(),
                            QCoreApplication::applicationFilePath(), row, "-o", "-,txt"});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray out = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
}

void TestPlatform::hungProcess()
{
    if (!ChildRun::isChild())
        QSKIP("run by secondStopSignalEndsHungProcess in a process of its own");
    hangAfterStop();
}

QTEST_MAIN(TestPlatform)

#include "tst_platform.moc"
