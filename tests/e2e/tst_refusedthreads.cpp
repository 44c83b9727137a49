#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/TestUser.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

// The full-screen saver once the system refuses it new threads while it runs (the user's process
// limit is full): the sea's heights are still computed every frame, and the saver still ends on
// a key and takes its run flag down. The threads it started before keep running.
namespace {

using TestSupport::xdotool;

// The lower half of the screen: the sea, whose waves move in every frame.
QImage seaOf(XDisplay& x, xcb_window_t w)
{
    const QImage shot = x.image(w);
    return shot.copy(0, shot.height() / 2, shot.width(), shot.height() / 2);
}

} // namespace

class TestRefusedThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seaKeepsMoving_data();
    void seaKeepsMoving();

private:
    XDisplay x;
};

void TestRefusedThreads::initTestCase()
{
    QVERIFY(x.ok());
    QVERIFY(QFile::exists(MARIVO_EXECUTABLE));
}

void TestRefusedThreads::seaKeepsMoving_data()
{
    QTest::addColumn<bool>("processLimit");
    // Works as any user: a stand-in for pthread_create refuses once the test says so.
    QTest::addRow("preloaded refusal") << false;
    // The real limit, lowered on the running program; root ignores it, so as root the program
    // runs as the unprivileged user.
    QTest::addRow("process limit") << true;
}

void TestRefusedThreads::seaKeepsMoving()
{
    QFETCH(bool, processLimit);
    Saver saver;
    QVERIFY(saver.install(SettingsLiterals::lightScene()));
    const QString trigger = saver.dir.filePath(QStringLiteral("refuse"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    QStringList command{saver.path(), QStringLiteral("/s")};
    if (processLimit) {
        QVERIFY(TestUser::giveAway(saver.dir.path(), true, 0700));
        QVERIFY(TestUser::giveAway(saver.iniPath(), true, 0600));
        command = TestUser::command(saver.path(), {QStringLiteral("/s")});
    } else {
#ifndef MARIVO_REFUSE_THREADS_SHIM
        QSKIP("The stand-in for pthread_create is built without the sanitizers only");
#else
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MARIVO_REFUSE_THREADS_SHIM));
        env.insert(QStringLiteral("MARIVO_REFUSE_THREADS"), trigger);
#endif
    }
    saver.process.setProcessEnvironment(env);
    saver.process.start(command.takeFirst(), command);
    const quint32 w = saver.window(x);
    QVERIFY2(w, saver.errors().constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("true"));
    // Its first frames, drawn with the sea's workers.
    QImage sea = seaOf(x, w);
    QTRY_VERIFY(seaOf(x, w) != sea);

    if (processLimit) {
        // Lowered by the program's own user, as a user may do to their own programs.
        QStringList prlimit = TestUser::command(
            "prlimit", {"--pid", QString::number(saver.process.processId()), "--nproc=1"});
        QCOMPARE(QProcess::execute(prlimit.takeFirst(), prlimit), 0);
    } else {
        QFile f(trigger);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QByteArray errors;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (errors += saver.errors()).contains("QThread::start: Thread creation error"),
        errors.constData(), 10000);
    // Frame after frame after the refusal. Bounded in time rather than in tries: a grab of the
    // screen is slow on a loaded machine.
    for (int frame = 0; frame < 3; ++frame) {
        sea = seaOf(x, w);
        QVERIFY2(QTest::qWaitFor([&] { return seaOf(x, w) != sea; }, 10000),
                 qPrintable(QStringLiteral("the sea stood still from frame %1 on").arg(frame)));
    }

    QVERIFY(xdotool({"mousemove", "640", "512"}));
    QVERIFY(xdotool({"key", "shift"}));
    QVERIFY2(saver.finishes(10000), errors.constData());
    QVERIFY2(!saver.crashed() && saver.exitCode() == 0, (errors + saver.errors()).constData());
    QCOMPARE(saver.flag("1F"), QStringLiteral("false"));
}

QTEST_MAIN(TestRefusedThreads)
#include "tst_refusedthreads.moc"
