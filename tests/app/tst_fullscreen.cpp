#include "app/Marivo1F.h"
#include "tests/support/testsupport.h"

#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

// The move counter is shared by the whole process and never reset, so every case runs in a
// process of its own: the test re-runs this program with the case's name.
namespace {

QString iniDir;
// Windows made while the settings file did not show "1F" true and counting.
int windowsWithoutFlag = 0;

std::unique_ptr<Marivo1F> window(const QRect& geometry)
{
    QtSea::setSettingsDirectory(iniDir);
    auto w = std::make_unique<Marivo1F>();
    const QSettings file(iniDir + "/Marivo.ini", QSettings::IniFormat);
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

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond);                        \
            return 1;                                                                              \
        }                                                                                          \
    } while (0)

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

int elevenKeepTwelfthCloses()
{
    auto w = window(QRect(0, 0, 320, 240));
    CHECK(QTest::qWaitForWindowExposed(w.get()));
    CHECK(w->readRunFlag("1F"));
    CHECK(w->cursor().shape() == Qt::BlankCursor);
    CHECK(w->hasMouseTracking());
    for (int i = 0; i < 11; ++i)
        moveOver(w.get(), i);
    CHECK(w->isVisible());
    CHECK(Marivo1F::moveCount() == 11);
    moveOver(w.get(), 11);
    CHECK(!w->isVisible());
    return 0;
}

int sixOverEachOfTwo()
{
    auto a = window(QRect(0, 0, 320, 240));
    auto b = window(QRect(400, 0, 320, 240));
    for (int i = 0; i < 6; ++i)
        moveOver(a.get(), i);
    for (int i = 0; i < 5; ++i)
        moveOver(b.get(), i);
    CHECK(a->isVisible() && b->isVisible());
    moveOver(b.get(), 5);
    CHECK(!b->isVisible());
    CHECK(a->isVisible());
    return 0;
}

// A screen that goes takes its window along; the saver goes on on the other screen and the
// file goes on saying it runs.
int oneOfTwoGoes()
{
    auto a = window(QRect(0, 0, 320, 240));
    auto b = window(QRect(400, 0, 320, 240));
    b.reset();
    const QSettings file(iniDir + "/Marivo.ini", QSettings::IniFormat);
    CHECK(file.value("1F").toString() == QLatin1String("true"));
    CHECK(a->readRunFlag("1F"));
    return 0;
}

// The counter is 8 bits: after 256 movements it starts again, and the next eleven are
// ignored once more.
int counterWraps()
{
    auto w = window(QRect(0, 0, 320, 240));
    for (int i = 0; i < 256; ++i) {
        moveOver(w.get(), i);
        w->show();
    }
    CHECK(Marivo1F::moveCount() == 0);
    for (int i = 0; i < 11; ++i)
        moveOver(w.get(), i);
    CHECK(w->isVisible());
    return 0;
}

int closeQuitsApplication()
{
    auto w = window(QRect(0, 0, 320, 240));
    QTimer::singleShot(200, w.get(), [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(w.get(), &press);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(3); });
    CHECK(QApplication::exec() == 0);
    return 0;
}

// Real X input from another client, on a light scene covering the screen.
int realInput(const QString& what)
{
    auto w = window(QGuiApplication::primaryScreen()->geometry());
    InputCounter counter;
    w->installEventFilter(&counter);
    CHECK(QTest::qWaitForWindowExposed(w.get()));
    CHECK(xdotool({"mousemove", "100", "100"}));
    CHECK(waitFor([&] { return counter.moves >= 1; }));
    if (what == "shift") {
        CHECK(xdotool({"key", "shift"}));
        CHECK(waitFor([&] { return !w->isVisible(); }));
    } else if (what == "button") {
        CHECK(xdotool({"click", "3"}));
        CHECK(waitFor([&] { return !w->isVisible(); }));
    } else if (what == "wheel") {
        CHECK(xdotool({"click", "4"}));
        CHECK(xdotool({"click", "5"}));
        const bool wheeled = waitFor([&] { return counter.wheels >= 2; });
        if (!wheeled)
            std::fprintf(stderr, "wheel events seen: %d\n", counter.wheels);
        CHECK(wheeled);
        QTest::qWait(200);
        CHECK(w->isVisible());
    } else if (what == "moves") {
        // Each movement only after the previous one was handled: Qt merges queued moves.
        for (int i = 1; i < 11; ++i) {
            CHECK(xdotool({"mousemove", QString::number(100 + 7 * i), "120"}));
            const bool handled = waitFor([&] { return Marivo1F::moveCount() == i + 1; });
            if (!handled)
                std::fprintf(stderr, "after movement %d the counter is %d\n", i + 1,
                             Marivo1F::moveCount());
            CHECK(handled);
        }
        CHECK(w->isVisible());
        CHECK(xdotool({"mousemove", "300", "300"}));
        CHECK(waitFor([&] { return !w->isVisible(); }));
    }
    return 0;
}

int runRules(const QString& name)
{
    if (name == "eleven")
        return elevenKeepTwelfthCloses();
    if (name == "two windows")
        return sixOverEachOfTwo();
    if (name == "one goes")
        return oneOfTwoGoes();
    if (name == "wraps")
        return counterWraps();
    if (name == "quit")
        return closeQuitsApplication();
    return realInput(name);
}

// Every window of the case shows "1F" while it exists.
int runCase(const QString& name)
{
    const int failed = runRules(name);
    CHECK(windowsWithoutFlag == 0);
    return failed;
}

} // namespace

class TestFullScreen : public QObject
{
    Q_OBJECT

private slots:
    void inputRules_data();
    void inputRules();
};

void TestFullScreen::inputRules_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"eleven", "two windows", "one goes", "wraps", "quit", "shift",
                             "button", "wheel", "moves"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestFullScreen::inputRules()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("Marivo.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\nSeaWave=2\nSeaTextured=false\n");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {"--case", name, dir.path()});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray output = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    // Written true by the window, false again when it was destroyed.
    QSettings s(dir.filePath("Marivo.ini"), QSettings::IniFormat);
    QCOMPARE(s.value("1F").toString(), QStringLiteral("false"));
    // Nothing but the case's own keys and the flag.
    QCOMPARE(TestSupport::keysIn(dir.filePath("Marivo.ini")),
             (QStringList{"1F", "SeaTextured", "SeaWave"}));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--case") == 0) {
        iniDir = QString::fromLocal8Bit(argv[3]);
        return runCase(QString::fromLocal8Bit(argv[2]));
    }
    TestFullScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fullscreen.moc"
