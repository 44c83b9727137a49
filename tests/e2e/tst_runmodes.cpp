#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <csignal>
#include <memory>

// The real executable, copied into a fresh folder for every case so that the settings file
// beside it is the case's own, started with a command line and driven with real X input.
namespace {

using SettingsLiterals::lightScene;
using TestSupport::xdotool;

// The keys of an ini text followed by the extra ones, sorted as Saver::keys() gives them.
QStringList keysOf(const QByteArray& ini, const QStringList& extra)
{
    QStringList keys = extra;
    for (const QByteArray& line : ini.split('\n')) {
        if (line.contains('='))
            keys << QString::fromUtf8(line.left(line.indexOf('=')));
    }
    keys.sort();
    return keys;
}

} // namespace

class TestRunModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsDialog_data();
    void settingsDialog();
    void okWritesEverySetting();
    void fullScreen_data();
    void fullScreen();
    void previewInHost_data();
    void previewInHost();
    void killedSaverLeavesNoFlag();
    void refusedPreview_data();
    void refusedPreview();
    void stopSignal_data();
    void stopSignal();

private:
    XDisplay x;
};

void TestRunModes::initTestCase()
{
    QVERIFY(x.ok());
    QVERIFY(QFile::exists(MARIVO_EXECUTABLE));
}

void TestRunModes::settingsDialog_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("waylandSocket");
    QTest::newRow("no argument") << QStringList() << false;
    QTest::newRow("/c") << QStringList{"/c"} << false;
    QTest::newRow("/c:4711") << QStringList{"/c:4711"} << false;
    QTest::newRow("/s:1") << QStringList{"/s:1"} << false;
    QTest::newRow("unknown word") << QStringList{"hello", "/s"} << false;
    QTest::newRow("unknown word, Wayland socket named") << QStringList{"hello", "/s"} << true;
}

void TestRunModes::settingsDialog()
{
    QFETCH(QStringList, args);
    QFETCH(bool, waylandSocket);
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    // A compositor's socket that is not there, and no platform chosen for Qt: only the
    // full-screen saver's platform step turns to Wayland for it, and a failed connection shows
    // on stderr.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (waylandSocket) {
        qputenv("WAYLAND_DISPLAY", QFile::encodeName(saver.dir.filePath("no-compositor")));
        qunsetenv("QT_QPA_PLATFORM");
    }
    saver.start(args);
    qunsetenv("WAYLAND_DISPLAY");
    if (!platform.isNull())
        qputenv("QT_QPA_PLATFORM", platform);
    const quint32 w = saver.window(x);
    QByteArray errors = saver.errors();
    QVERIFY2(w, errors.constData());
    QCOMPARE(x.title(w), QStringLiteral("Settings"));
    QCOMPARE(saver.flag("3F"), QStringLiteral("true"));
    QVERIFY(xdotool({"key", "--window", QString::number(w), "Escape"}));
    QVERIFY(saver.finishes(10000));
    errors += saver.errors();
    QVERIFY2(saver.exitCode() == 0, errors.constData());
    QCOMPARE(saver.flag("3F"), QStringLiteral("false"));
    // Escape is a cancel: nothing but the flag was added to the file.
    QCOMPARE(saver.keys(), keysOf(lightScene(), {"3F"}));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 tries a named Wayland socket first for any window, the dialog's too.
    QVERIFY2(!errors.toLower().contains("wayland"), errors.constData());
#endif
}

void TestRunModes::okWritesEverySetting()
{
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    saver.start({});
    const quint32 w = saver.window(x);
    QVERIFY(w);
    QVERIFY(xdotool({"key", "--window", QString::number(w), "Return"}));
    QVERIFY(saver.finishes(10000));
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
    // Every setting, the ones the file lacked included, and the dialog's flag.
    QCOMPARE(saver.keys(), keysOf(QByteArray(), SettingsLiterals::keys() << "3F"));
    QCOMPARE(saver.flag("3F"), QStringLiteral("false"));
    QCOMPARE(saver.flag("SeaWave"), QStringLiteral("2"));
    QCOMPARE(saver.flag("SeaFog"), QStringLiteral("false"));
}

void TestRunModes::fullScreen_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("input");
    QTest::newRow("/s, shift") << "/s"
                               << "shift";
    QTest::newRow("/S, button") << "/S"
                                << "button";
}

void TestRunModes::fullScreen()
{
    QFETCH(QString, mode);
    QFETCH(QString, input);
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    saver.start({mode});
    const quint32 w = saver.window(x);
    QVERIFY2(w, saver.errors().constData());
    QCOMPARE(x.geometry(w), QRect(0, 0, 1280, 1024));
    QCOMPARE(x.windowsOf(saver.process.processId()).size(), 1);
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    QVERIFY(xdotool({"mousemove", "640", "512"}));
    if (input == "shift")
        QVERIFY(xdotool({"key", "shift"}));
    else
        QVERIFY(xdotool({"click", "1"}));
    QVERIFY(saver.finishes(10000));
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("false"));
}

void TestRunModes::previewInHost_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("displayOption");
    QTest::newRow("/p") << "/p" << false;
    QTest::newRow("/P") << "/P" << false;
    QTest::newRow("-display, DISPLAY unset") << "/p" << true;
}

void TestRunModes::previewInHost()
{
    QFETCH(QString, mode);
    QFETCH(bool, displayOption);
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    const xcb_window_t host = x.createWindow(QRect(50, 60, 200, 150));
    QStringList args{mode, QString::number(host)};
    if (displayOption) {
        // Qt's own option names the display; every look at the host must go there too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        args = QStringList{"-display", env.value("DISPLAY")} + args;
        env.remove("DISPLAY");
        saver.process.setProcessEnvironment(env);
    }
    saver.start(args);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QVector<quint32> c = x.children(host);
                     return c.size() == 1 && x.isViewable(c[0]) &&
                            x.geometry(c[0]) == QRect(0, 0, 200, 150);
                 },
                 10000),
             saver.errors().constData());
    QCOMPARE(saver.flag("2F"), QStringLiteral("true"));
    // The once-a-second checks find the host where it is.
    QVERIFY2(!saver.finishes(2500), saver.errors().constData());
    QElapsedTimer t;
    t.start();
    x.destroyWindow(host);
    // The preview goes with its host at once; the limit here is for a loaded machine, the time
    // it took is in the log.
    QVERIFY(saver.finishes(15000));
    qInfo("the preview ended %lld ms after its host", t.elapsed());
    QVERIFY(!saver.crashed());
    QCOMPARE(saver.flag("2F"), QStringLiteral("false"));
}

// A saver killed outright cannot write "1F" false; a preview started afterwards must still run.
void TestRunModes::killedSaverLeavesNoFlag()
{
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    saver.start({"/s"});
    QVERIFY2(saver.window(x), saver.errors().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    saver.process.kill();
    QVERIFY(saver.finishes(10000));
    QVERIFY(saver.crashed());
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));

    const xcb_window_t host = x.createWindow(QRect(0, 0, 160, 120));
    saver.start({"/p", QString::number(host)});
    QVERIFY(QTest::qWaitFor([&] { return x.children(host).size() == 1; }, 10000));
    // Two checks later it still runs.
    QVERIFY2(!saver.finishes(2500), saver.errors().constData());
    saver.process.terminate();
    QVERIFY(saver.finishes(10000));
    QCOMPARE(saver.exitCode(), 0);
    x.destroyWindow(host);
}

void TestRunModes::refusedPreview_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("/p alone") << QStringList{"/p"};
    QTest::newRow("/p abc") << QStringList{"/p", "abc"};
    QTest::newRow("/p 2147483648") << QStringList{"/p", "2147483648"};
    QTest::newRow("/p -5") << QStringList{"/p", "-5"};
    QTest::newRow("/p 0") << QStringList{"/p", "0"};
    QTest::newRow("/p closed window") << QStringList{"/p", "closed"};
}

void TestRunModes::refusedPreview()
{
    QFETCH(QStringList, args);
    if (args.value(1) == "closed") {
        const xcb_window_t w = x.createWindow(QRect(0, 0, 10, 10));
        x.destroyWindow(w);
        args[1] = QString::number(w);
    }
    Saver saver;
    QVERIFY(saver.install(QByteArray()));
    QElapsedTimer t;
    t.start();
    saver.start(args);
    QVERIFY(saver.finishes(5000));
    QVERIFY(saver.exitCode() != 0);
    QVERIFY(!saver.crashed());
    const QList<QByteArray> lines = saver.errors().trimmed().split('\n');
    QVERIFY2(lines.last().startsWith("Marivo: "), lines.last().constData());
    QVERIFY(!QFile::exists(saver.iniPath()));
}

void TestRunModes::stopSignal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("flag");
    QTest::newRow("full-screen") << "/s"
                                 << "1F";
    QTest::newRow("preview") << "/p"
                             << "2F";
    QTest::newRow("settings") << ""
                              << "3F";
}

void TestRunModes::stopSignal()
{
    QFETCH(QString, mode);
    QFETCH(QString, flag);
    Saver saver;
    QVERIFY(saver.install(lightScene()));
    const xcb_window_t host = x.createWindow(QRect(0, 0, 160, 120));
    QStringList args;
    if (!mode.isEmpty())
        args << mode;
    if (mode == "/p")
        args << QString::number(host);
    saver.start(args);
    QVERIFY(QTest::qWaitFor([&] { return saver.flag(flag) == "true"; }, 10000));
    if (mode == "/p")
        QVERIFY(QTest::qWaitFor([&] { return x.children(host).size() == 1; }, 10000));
    else
        QVERIFY(saver.window(x));
    ::kill(pid_t(saver.process.processId()), SIGTERM);
    QVERIFY(saver.finishes(15000));
    QVERIFY2(saver.exitCode() == 0, saver.errors().constData());
    QVERIFY(!saver.crashed());
    for (const char* f : {"1F", "2F", "3F"})
        QVERIFY2(saver.flag(f) != "true", f);
    x.destroyWindow(host);
}

QTEST_MAIN(TestRunModes)
#include "tst_runmodes.moc"
