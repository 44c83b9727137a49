/*
 * Runs the saver in a weston session with one 800x600 output, once for each signal. Screenshots
 * decide when it covers the output: an empty answer from SeaShot::sceneProblem means the picture
 * passes. The flag "1F" must read true while the saver runs and false after it has ended.
 */
#include "tests/support/SeaShot.h"
#include "tests/support/WaylandSession.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <csignal>

// The saver on a compositor without layer surfaces (weston's headless backend): its window asks
// to be full screen on the output instead, over weston's panel.
class TestWeston : public QObject
{
    Q_OBJECT

private slots:
    void coversOutputAndEndsOnStopRequest_data();
    void coversOutputAndEndsOnStopRequest();
};

void TestWeston::coversOutputAndEndsOnStopRequest_data()
{
    // The column name must match the variable in QFETCH, which looks it up by that name.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestWeston::coversOutputAndEndsOnStopRequest()
{
    QFETCH(int, signal);
    const QByteArray ini = TestSupport::defaultsWith({QStringLiteral("Sound=false")});
    QVERIFY(!ini.isEmpty());
    WaylandSession session(WaylandSession::Compositor::Weston, {QStringLiteral("800x600")}, ini);
    QVERIFY2(session.isReady(), qPrintable(session.log()));
    // Weston's panel shows before the saver starts.
    QTRY_VERIFY_WITH_TIMEOUT(!SeaShot::sceneProblem(session.screenshot(QString())).isEmpty(),
                             10000);

    QProcess saver;
    // Merged so that readAll() below also brings error output into the failure message.
    saver.setProcessChannelMode(QProcess::MergedChannels);
    session.start(saver, {QStringLiteral("/s")});
    QString problem;
    QElapsedTimer since;
    since.start();
    // The condition stores each attempt's problem, so a timeout reports the latest one.
    QTRY_VERIFY2_WITH_TIMEOUT(
        (problem = SeaShot::sceneProblem(session.screenshot(QString()))).isEmpty(),
        qPrintable(problem + saver.readAll()), 15000);
    qInfo() << "covered after (ms):" << since.elapsed();
    const QImage shot = session.screenshot(QString());
    QCOMPARE(shot.size(), QSize(800, 600));
    QCOMPARE(session.flag("1F"), QStringLiteral("true"));

    QVERIFY(::kill(pid_t(saver.processId()), signal) == 0);
    QVERIFY(saver.waitForFinished(10000));
    // An unhandled SIGTERM or SIGHUP would kill the process and give CrashExit.
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(session.flag("1F"), QStringLiteral("false"));
}

QTEST_MAIN(TestWeston)
#include "tst_weston.moc"
