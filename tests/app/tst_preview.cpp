#include "app/Invocation.h"
#include "app/Marivo2F.h"
#include "objects/CBalloonGL.h"
#include "platform/windowing.h"
#include "render/settingsfile/CSettingsFile.h"
#include "sea/CSeaGL.h"
#include "tests/support/ChildRun.h"
#include "tests/support/RunFlagHolder.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/XDisplay.h"

#include <QtTest>

#include <cstdlib>
#include <memory>

// The preview runs in a second process of this program (as the screensaver host would start
// it; tests/support/ChildRun), inside a host window that this process owns.
namespace {

int runPreview(int host, const QString& dir)
{
    QtSea::setSettingsDirectory(dir);
    return Invocation::showPreview(host);
}

enum class Action {
    None,
    ResizeHost,
    DeleteRequest,
    FullScreenFlag,
    DialogFlag,
    PreviewFlag,
    DeadFullScreenFlag
};

// Whose pid a stray lock file names: the test's, a sleeping copy of a program called Marivo, or
// the preview's own.
enum class Pid { Test, OtherMarivo, Preview };

// The settings file of a case: two waves (a light scene), with "1F" up when fullScreenFlag.
QString seededIni(const QTemporaryDir& dir, bool fullScreenFlag = false)
{
    const QString ini = dir.filePath("Marivo.ini");
    QSettings s(ini, QSettings::IniFormat);
    s.setValue("SeaWave", 2);
    if (fullScreenFlag)
        s.setValue("1F", true);
    return ini;
}

// This test program as a preview in host, with its settings in dir.
void startPreview(QProcess& preview, xcb_window_t host, const QTemporaryDir& dir)
{
    preview.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildRun::start(
        preview, QStringLiteral("preview"),
        {"MARIVO_TEST_HOST=" + QString::number(host), "MARIVO_TEST_SETTINGS=" + dir.path()});
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Pid)

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reactions_data();
    void reactions();
    void strayLockFiles_data();
    void strayLockFiles();
    void flagAtStart_data();
    void flagAtStart();
    void closesOutsideHost_data();
    void closesOutsideHost();
    void unseenPreviewStandsStill_data();
    void unseenPreviewStandsStill();
    void preview();

private:
    XDisplay x;
};

void TestPreview::initTestCase()
{
    QVERIFY(x.ok());
}

void TestPreview::reactions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("closes");
    QTest::newRow("nothing") << Action::None << false;
    QTest::newRow("host resized") << Action::ResizeHost << false;
    QTest::newRow("\"2F\" written") << Action::PreviewFlag << false;
    QTest::newRow("delete request") << Action::DeleteRequest << true;
    QTest::newRow("\"1F\" written") << Action::FullScreenFlag << true;
    QTest::newRow("\"3F\" written") << Action::DialogFlag << true;
    QTest::newRow("\"1F\" written by a process now gone") << Action::DeadFullScreenFlag << false;
}

void TestPreview::reactions()
{
    QFETCH(Action, action);
    QFETCH(bool, closes);
    QTemporaryDir dir;
    const QString ini = seededIni(dir);
    const xcb_window_t host = x.createWindow(QRect(30, 40, 240, 180));
    std::unique_ptr<RunFlagHolder> other;
    QProcess preview;
    startPreview(preview, host, dir);
    quint32 child = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QVector<quint32> c = x.children(host);
            child = c.isEmpty() ? 0 : c.first();
            return child && x.isViewable(child);
        },
        10000));
    QCOMPARE(x.geometry(child), QRect(0, 0, 240, 180));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("2F").toBool(), true);

    switch (action) {
    case Action::None:
        break;
    case Action::ResizeHost:
        x.resizeWindow(host, 400, 300);
        break;
    case Action::DeleteRequest:
        x.sendProtocolMessage(child, "WM_DELETE_WINDOW");
        break;
    case Action::FullScreenFlag:
    case Action::DialogFlag:
    case Action::PreviewFlag: {
        // Another process sets the flag and stays.
        const char* flag = action == Action::FullScreenFlag ? "1F"
                           : action == Action::DialogFlag   ? "3F"
                                                            : "2F";
        other = std::make_unique<RunFlagHolder>(ini, flag);
        break;
    }
    case Action::DeadFullScreenFlag:
        // Another process set it and was killed: the file says true, no live process holds it.
        RunFlagHolder(ini, "1F");
        break;
    }

    // A check runs every second: one that closes has done so within a loaded machine's ten
    // seconds; one that does not has left the preview running after two checks.
    const bool ended = preview.waitForFinished(closes ? 10000 : 2500);
    QCOMPARE(ended, closes);
    if (!closes) {
        QCOMPARE(x.geometry(child), QRect(0, 0, 240, 180));
        preview.terminate();
        QVERIFY(preview.waitForFinished(5000));
    }
    QCOMPARE(preview.exitStatus(), QProcess::NormalExit);
    QCOMPARE(preview.exitCode(), 0);
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("2F").toBool(), false);
    x.destroyWindow(host);
}

void TestPreview::strayLockFiles_data()
{
    QTest::addColumn<QByteArray>("text"); // %1: the pid, %2: this host
    QTest::addColumn<Pid>("pid");
    QTest::addColumn<bool>("old");
    QTest::addRow("empty, just made") << QByteArray() << Pid::Test << false;
    QTest::addRow("empty") << QByteArray() << Pid::Test << true;
    QTest::addRow("garbage") << QByteArray("\x7f\x01 no lock\n\n") << Pid::Test << true;
    QTest::addRow("another host, live pid")
        << QByteArray("%1\ntst_app_preview\nanother-host\n") << Pid::Test << true;
    QTest::addRow("pid now of another Marivo")
        << QByteArray("%1\nMarivo\n%2\n") << Pid::OtherMarivo << true;
    QTest::addRow("the preview's own pid")
        << QByteArray("%1\ntst_app_preview\n%2\n") << Pid::Preview << true;
}

// A "1F" lock file nobody holds, whatever it says, leaves the preview running; once older than a
// holder needs to lock its new file, the preview removes it. The file says "1F" true throughout,
// as a crash leaves it.
void TestPreview::strayLockFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(Pid, pid);
    QFETCH(bool, old);
    QTemporaryDir dir;
    const QString ini = seededIni(dir, true);
    QProcess otherMarivo;
    if (pid == Pid::OtherMarivo) {
        QVERIFY(QFile::copy("/bin/sleep", dir.filePath("Marivo")));
        otherMarivo.start(dir.filePath("Marivo"), {"60"});
        QVERIFY(otherMarivo.waitForStarted());
    }
    const xcb_window_t host = x.createWindow(QRect(0, 0, 160, 120));
    QProcess preview;
    startPreview(preview, host, dir);
    quint32 child = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            child = x.children(host).value(0);
            return child && x.isViewable(child);
        },
        10000));
    const qint64 named = pid == Pid::Test          ? QCoreApplication::applicationPid()
                         : pid == Pid::OtherMarivo ? otherMarivo.processId()
                                                   : preview.processId();
    const QString lock = ini + ".1F-" + QString::number(named) + ".lock";
    {
        QFile stray(lock);
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write(text.replace("%1", QByteArray::number(named))
                        .replace("%2", QSysInfo::machineHostName().toUtf8()));
        QVERIFY(stray.flush());
        if (old)
            QVERIFY(stray.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime));
    }

    QVERIFY2(!preview.waitForFinished(2500), "a lock file nobody holds closed the preview");
    QCOMPARE(x.geometry(child), QRect(0, 0, 160, 120));
    QCOMPARE(QFile::exists(lock), !old);
    QVERIFY(!CSettingsFile(ini).readRunFlag("1F"));
    preview.terminate();
    QVERIFY(preview.waitForFinished(10000));
    QCOMPARE(preview.exitCode(), 0);
    otherMarivo.kill();
    otherMarivo.waitForFinished(5000);
    x.destroyWindow(host);
}

void TestPreview::flagAtStart_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("alive");
    QTest::newRow("1F of a running saver") << "1F" << true;
    QTest::newRow("3F of an open dialog") << "3F" << true;
    QTest::newRow("1F left by a killed saver") << "1F" << false;
    QTest::newRow("3F left by a killed dialog") << "3F" << false;
}

// A flag up when the preview starts closes it at its first check, a second after the start, as
// long as the process that set it runs; one left behind by a dead process is ignored.
void TestPreview::flagAtStart()
{
    QFETCH(QString, flag);
    QFETCH(bool, alive);
    QTemporaryDir dir;
    const QString ini = seededIni(dir);
    std::unique_ptr<RunFlagHolder> other = std::make_unique<RunFlagHolder>(ini, flag);
    if (!alive)
        other.reset();
    const xcb_window_t host = x.createWindow(QRect(0, 0, 160, 120));
    QProcess preview;
    QElapsedTimer t;
    t.start();
    startPreview(preview, host, dir);
    QVERIFY(QTest::qWaitFor([&] { return !x.children(host).isEmpty(); }, 10000));
    if (alive) {
        QVERIFY(preview.waitForFinished(10000));
        // The first check comes a second after start; the preview is up for at least that long.
        QVERIFY2(t.elapsed() >= 900, qPrintable(QString::number(t.elapsed())));
    } else {
        QVERIFY2(!preview.waitForFinished(2500), "a stale flag closed the preview");
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(flag).toString(), QString("true"));
        preview.terminate();
        QVERIFY(preview.waitForFinished(10000));
    }
    QCOMPARE(preview.exitCode(), 0);
    x.destroyWindow(host);
}

void TestPreview::closesOutsideHost_data()
{
    QTest::addColumn<bool>("inputOnly");
    QTest::newRow("no such window") << false;
    QTest::newRow("host refuses a drawing child") << true;
}

// A preview that cannot live inside its host goes at once, without ever showing itself as a
// window of its own on the screen.
void TestPreview::closesOutsideHost()
{
    QFETCH(bool, inputOnly);
    QTemporaryDir dir;
    const QString ini = seededIni(dir);
    xcb_window_t host = 0;
    if (inputOnly) {
        host = x.createInputOnlyWindow(QRect(0, 0, 160, 120));
    } else {
        host = x.createWindow(QRect(0, 0, 160, 120));
        x.destroyWindow(host);
    }
    // Every window mapped on the root window from now on is reported to us.
    xcb_connection_t* c = x.connection();
    const uint32_t watchRoot = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x.root(), XCB_CW_EVENT_MASK, &watchRoot);
    x.sync();

    QProcess preview;
    startPreview(preview, host, dir);
    const bool ended = preview.waitForFinished(10000);
    if (!ended) {
        preview.kill();
        preview.waitForFinished(5000);
    }
    x.sync();
    QVector<quint32> mapped;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY)
            mapped.append(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
        std::free(event);
    }
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c, x.root(), XCB_CW_EVENT_MASK, &none);
    x.sync();

    QVERIFY2(mapped.isEmpty(), "the preview showed a top-level window");
    QVERIFY(ended);
    QCOMPARE(preview.exitStatus(), QProcess::NormalExit);
    QCOMPARE(preview.exitCode(), 0);
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("2F").toBool(), false);
    if (inputOnly) {
        QVERIFY(x.children(host).isEmpty());
        x.destroyWindow(host);
    }
}

void TestPreview::unseenPreviewStandsStill_data()
{
    QTest::addColumn<bool>("hostUnmapped");
    QTest::newRow("host unmapped") << true;
    QTest::newRow("preview unmapped by the host") << false;
}

// A preview nobody can see draws nothing: no frame, no heights, no step of the balloon. A scene
// beside it, shown all along, is the clock that proves time went by. Mapped again, the preview
// goes on one step after its last frame.
void TestPreview::unseenPreviewStandsStill()
{
    QFETCH(bool, hostUnmapped);
    SettingsFolder folder;
    QVERIFY(folder.write("[General]\nBalloon=true\nSeaWave=5\n"));
    const xcb_window_t host = x.createWindow(QRect(0, 0, 200, 150));
    Marivo2F preview(int(host), nullptr);
    QtSea clock;
    // The balloon's angles belong to the whole process: only the preview may move them.
    clock.setBalloon(false);
    clock.resize(64, 48);
    QVector<double> orbits;
    connect(&preview, &QtWidgetGL::drawEvent, this,
            [&] { orbits.append(CBalloonGL::orbitAngle()); });
    int ticks = 0;
    connect(&clock, &QtWidgetGL::drawEvent, this, [&] { ++ticks; });
    preview.show();
    clock.show();
    QTRY_VERIFY_WITH_TIMEOUT(orbits.size() >= 3, 10000);

    const quint32 child = x.children(host).value(0);
    QVERIFY(child != 0);
    x.unmapWindow(hostUnmapped ? host : child);
    // A frame already under way may still end.
    const int unmappedAt = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= unmappedAt + 2, 5000);
    const int drawn = orbits.size();
    const QVector<double> heights = preview.sea()->grid();
    const double orbit = CBalloonGL::orbitAngle();
    const int start = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= start + 10, 10000);
    QCOMPARE(orbits.size(), drawn);
    QVERIFY2(preview.sea()->grid() == heights, "the unseen sea computed heights");
    QCOMPARE(CBalloonGL::orbitAngle(), orbit);

    x.mapWindow(hostUnmapped ? host : child);
    QTRY_VERIFY_WITH_TIMEOUT(orbits.size() >= drawn + 2, 10000);
    const double step = orbits[1] - orbits[0];
    QCOMPARE(orbits[drawn] - orbit, step);
    QVERIFY(preview.sea()->grid() != heights);
    x.destroyWindow(host);
}

// The preview of the cases above, in a process of its own: the host window's id and the settings
// folder come from the parent's environment.
void TestPreview::preview()
{
    if (!ChildRun::isChild())
        QSKIP("run by the cases above in a process of its own");
    QCOMPARE(runPreview(qEnvironmentVariableIntValue("MARIVO_TEST_HOST"),
                        qEnvironmentVariable("MARIVO_TEST_SETTINGS")),
             0);
}

int main(int argc, char** argv)
{
    // As the program itself does for a preview, whose host destroys it while it draws.
    Platform::prepareForForeignWindow(nullptr);
    QApplication app(argc, argv);
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
