#include "app/Marivo1F.h"
#include "tests/support/ChildRun.h"
#include "tests/support/testsupport.h"

#include <QScreen>
#include <QtTest>

#include <memory>

// The move counter is shared by the whole process and never reset, so every case runs in a
// process of its own (tests/support/ChildRun), with its settings folder in MARIVO_TEST_SETTINGS.
namespace {

QString iniDir()
{
    return qEnvironmentVariable("MARIVO_TEST_SETTINGS");
}

// Windows made while the settings file did not show "1F" true and counting.
int windowsWithoutFlag = 0;

std::unique_ptr<Marivo1F> window(const QRect& geometry)
{
    QtSea::setSettingsDirectory(iniDir());
    auto w = std::make_unique<Marivo1F>();
    const QSettings file(iniDir() + "/Marivo.ini", QSettings::IniFormat);
    if (file.value("1F").toString() != QLatin1String("true") || !w->readRunFlag("1F"))
        ++windowsWithoutFlag;
    w->setGeometry(geometry);
    w->showFullScreen();
    return w;
}

void moveOver(QWidget* w, int i)
{
    const QPointF at(10 + i, 10);
    QMouseEvent e(QEvent::MouseMove, at, QPointF(w->mapToGlobal(at.toPoint())), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

using TestSupport::xdotool;

// Counts the input events a window has been handed, whatever it did with them.
class InputCounter : public QObject
{
public:
    int wheels = 0;
    int moves = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        wheels += e->type() == QEvent::Wheel;
        moves += e->type() == QEvent::MouseMove;
        return false;
    }
};

} // namespace

class TestFullScreen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void elevenKeepTwelfthCloses();
    void sixOverEachOfTwo();
    void oneOfTwoGoes();
    void counterWraps();
    void closeQuitsApplication();
    void realInputCloses_data();
    void realInputCloses();
    void wheelKeepsOpen();
    void realMovesCounted();

private:
    // The parent's half of every case: runs the case in a child with a light scene's settings
    // file, then checks what the file holds.
    void inOwnProcess();
    // A full-screen window over the whole screen that has seen the pointer's first real move
    // (xdotool, another X client); fails the case when it cannot.
    std::unique_ptr<Marivo1F> screenWindow(InputCounter& counter);
};

// Every window of the case shows "1F" while it exists.
void TestFullScreen::cleanup()
{
    if (ChildRun::isChild())
        QCOMPARE(windowsWithoutFlag, 0);
}

void TestFullScreen::inOwnProcess()
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("Marivo.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("[General]\nSeaWave=2\nSeaTextured=false\n") > 0);
    }
    if (!ChildRun::runCase({"MARIVO_TEST_SETTINGS=" + dir.path()}))
        return;
    // Written true by the window, false again when it was destroyed.
    QSettings s(dir.filePath("Marivo.ini"), QSettings::IniFormat);
    QCOMPARE(s.value("1F").toString(), QStringLiteral("false"));
    // Nothing but the case's own keys and the flag.
    QCOMPARE(TestSupport::keysIn(dir.filePath("Marivo.ini")),
             (QStringList{"1F", "SeaTextured", "SeaWave"}));
}

void TestFullScreen::elevenKeepTwelfthCloses()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    auto w = window(QRect(0, 0, 320, 240));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->readRunFlag("1F"));
    QCOMPARE(w->cursor().shape(), Qt::BlankCursor);
    QVERIFY(w->hasMouseTracking());
    for (int i = 0; i < 11; ++i)
        moveOver(w.get(), i);
    QVERIFY(w->isVisible());
    QCOMPARE(Marivo1F::moveCount(), 11);
    moveOver(w.get(), 11);
    QVERIFY(!w->isVisible());
}

void TestFullScreen::sixOverEachOfTwo()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    auto a = window(QRect(0, 0, 320, 240));
    auto b = window(QRect(400, 0, 320, 240));
    for (int i = 0; i < 6; ++i)
        moveOver(a.get(), i);
    for (int i = 0; i < 5; ++i)
        moveOver(b.get(), i);
    QVERIFY(a->isVisible() && b->isVisible());
    moveOver(b.get(), 5);
    QVERIFY(!b->isVisible());
    QVERIFY(a->isVisible());
}

// A screen that goes takes its window along; the saver goes on on the other screen and the
// file goes on saying it runs.
void TestFullScreen::oneOfTwoGoes()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    auto a = window(QRect(0, 0, 320, 240));
    auto b = window(QRect(400, 0, 320, 240));
    b.reset();
    const QSettings file(iniDir() + "/Marivo.ini", QSettings::IniFormat);
    QCOMPARE(file.value("1F").toString(), QLatin1String("true"));
    QVERIFY(a->readRunFlag("1F"));
}

// The counter is 8 bits: after 256 movements it starts again, and the next eleven are
// ignored once more.
void TestFullScreen::counterWraps()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    auto w = window(QRect(0, 0, 320, 240));
    for (int i = 0; i < 256; ++i) {
        moveOver(w.get(), i);
        w->show();
    }
    QCOMPARE(Marivo1F::moveCount(), 0);
    for (int i = 0; i < 11; ++i)
        moveOver(w.get(), i);
    QVERIFY(w->isVisible());
}

void TestFullScreen::closeQuitsApplication()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    auto w = window(QRect(0, 0, 320, 240));
    QTimer::singleShot(200, w.get(), [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(w.get(), &press);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(3); });
    QCOMPARE(QApplication::exec(), 0);
}

std::unique_ptr<Marivo1F> TestFullScreen::screenWindow(InputCounter& counter)
{
    auto w = window(QGuiApplication::primaryScreen()->geometry());
    w->installEventFilter(&counter);
    if (!QTest::qWaitForWindowExposed(w.get()))
        QTest::qFail("the window was never shown", __FILE__, __LINE__);
    else if (!xdotool({"mousemove", "100", "100"}))
        QTest::qFail("xdotool failed", __FILE__, __LINE__);
    else if (!QTest::qWaitFor([&] { return counter.moves >= 1; }))
        QTest::qFail("the pointer's first move never reached the window", __FILE__, __LINE__);
    return w;
}

void TestFullScreen::realInputCloses_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::newRow("shift") << QStringList{"key", "shift"};
    QTest::newRow("button") << QStringList{"click", "3"};
}

void TestFullScreen::realInputCloses()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    QFETCH(QStringList, input);
    InputCounter counter;
    auto w = screenWindow(counter);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(xdotool(input));
    QTRY_VERIFY(!w->isVisible());
}

void TestFullScreen::wheelKeepsOpen()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    InputCounter counter;
    auto w = screenWindow(counter);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(xdotool({"click", "4"}));
    QVERIFY(xdotool({"click", "5"}));
    QTRY_VERIFY2(counter.wheels >= 2,
                 qPrintable(QStringLiteral("wheel events seen: %1").arg(counter.wheels)));
    QTest::qWait(200);
    QVERIFY(w->isVisible());
}

void TestFullScreen::realMovesCounted()
{
    if (!ChildRun::isChild())
        return inOwnProcess();
    InputCounter counter;
    auto w = screenWindow(counter);
    if (QTest::currentTestFailed())
        return;
    // Each movement only after the previous one was handled: Qt merges queued moves.
    for (int i = 1; i < 11; ++i) {
        QVERIFY(xdotool({"mousemove", QString::number(100 + 7 * i), "120"}));
        QTRY_COMPARE(Marivo1F::moveCount(), i + 1);
    }
    QVERIFY(w->isVisible());
    QVERIFY(xdotool({"mousemove", "300", "300"}));
    QTRY_VERIFY(!w->isVisible());
}

QTEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
