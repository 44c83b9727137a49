#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/XDisplay.h"

#include <QtTest>

// The full-screen saver while the X server's power saving (DPMS) has the monitor dark: no frame
// is drawn, and frames come again once the monitor is back on. The test's X servers have no DPMS,
// so a preloaded stand-in (support/fake_dpms) plays the extension, its state written by the test.
namespace {

// Only builds with the stand-in (none under the sanitizers) run the case that needs these.
#ifdef MARIVO_FAKE_DPMS_SHIM
// The lower half of the screen: the sea, whose waves move in every frame.
QImage seaOf(XDisplay& x, xcb_window_t w)
{
    const QImage shot = x.image(w);
    return shot.copy(0, shot.height() / 2, shot.width(), shot.height() / 2);
}

// Whether the sea shows the same picture for ms on end.
bool holdsStill(XDisplay& x, xcb_window_t w, int ms)
{
    const QImage sea = seaOf(x, w);
    return !QTest::qWaitFor([&] { return seaOf(x, w) != sea; }, ms);
}

// Whether the sea moves again and again for at least ms: each move comes within 10 s, however
// slow a loaded machine draws.
bool keepsMoving(XDisplay& x, xcb_window_t w, int ms)
{
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < ms) {
        const QImage sea = seaOf(x, w);
        if (!QTest::qWaitFor([&] { return seaOf(x, w) != sea; }, 10000))
            return false;
    }
    return true;
}

bool writeState(const QString& path, const QByteArray& state)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(state) == state.size();
}
#endif

} // namespace

class TestDpms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesFollowTheMonitor_data();
    void framesFollowTheMonitor();

private:
    XDisplay x;
};

void TestDpms::initTestCase()
{
#ifndef MARIVO_FAKE_DPMS_SHIM
    QSKIP("The stand-in for the DPMS extension is built without the sanitizers only");
#endif
    QVERIFY(x.ok());
    QVERIFY(QFile::exists(MARIVO_EXECUTABLE));
}

void TestDpms::framesFollowTheMonitor_data()
{
    QTest::addColumn<QByteArray>("on");
    QTest::addColumn<QByteArray>("dark");
    QTest::addColumn<bool>("drawsWhileDark");
    QTest::addRow("off") << QByteArray("enabled on") << QByteArray("enabled off") << false;
    QTest::addRow("standby") << QByteArray("enabled on") << QByteArray("enabled standby") << false;
    QTest::addRow("suspend") << QByteArray("enabled on") << QByteArray("enabled suspend") << false;
    // The server never powers the monitor down, whatever level it reports.
    QTest::addRow("DPMS disabled")
        << QByteArray("disabled on") << QByteArray("disabled off") << true;
    QTest::addRow("no extension") << QByteArray("none") << QByteArray("none") << true;
}

void TestDpms::framesFollowTheMonitor()
{
#ifdef MARIVO_FAKE_DPMS_SHIM
    QFETCH(QByteArray, on);
    QFETCH(QByteArray, dark);
    QFETCH(bool, drawsWhileDark);
    Saver saver;
    QVERIFY(saver.install(SettingsLiterals::lightScene()));
    const QString state = saver.dir.filePath(QStringLiteral("dpms"));
    QVERIFY(writeState(state, on));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MARIVO_FAKE_DPMS_SHIM));
    env.insert(QStringLiteral("MARIVO_FAKE_DPMS"), state);
    saver.process.setProcessEnvironment(env);
    saver.process.start(saver.path(), {QStringLiteral("/s")});
    const quint32 w = saver.window(x);
    QVERIFY2(w, saver.errors().constData());
    QVERIFY2(keepsMoving(x, w, 1500), "no frames while the monitor is on");

    QVERIFY(writeState(state, dark));
    if (drawsWhileDark) {
        // Well past the program's next look at the monitor.
        QVERIFY2(keepsMoving(x, w, 4000), "the sea stood still");
    } else {
        QVERIFY2(QTest::qWaitFor([&] { return holdsStill(x, w, 2000); }, 20000),
                 "frames while the monitor is dark");
        // Still for good, not between two slow frames.
        QVERIFY2(holdsStill(x, w, 3000), "frames while the monitor is dark");
    }

    QVERIFY(writeState(state, on));
    const QImage last = seaOf(x, w);
    QTRY_VERIFY_WITH_TIMEOUT(seaOf(x, w) != last, 10000);
    QVERIFY2(saver.process.state() == QProcess::Running, saver.errors().constData());
#endif
}

QTEST_MAIN(TestDpms)
#include "tst_dpms.moc"
