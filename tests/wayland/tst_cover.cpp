#include "tests/support/SeaShot.h"
#include "tests/support/TestUser.h"
#include "tests/support/WaylandSession.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

// What each output of a headless sway shows while the saver starts: the desktop (a magenta
// background), then black, then the scene, and nothing else in between, on every output, at
// every start. The saver stops itself after each frame it hands to the compositor (a preloaded
// shim), so every frame is seen in the screenshots taken while it stands.
namespace {

const QStringList outputs = {
    QStringLiteral("output HEADLESS-1 resolution 800x600 position 0 0"),
    QStringLiteral("output HEADLESS-2 resolution 640x480 position 800 0"),
    QStringLiteral("output HEADLESS-3 resolution 640x480 position 1440 0 scale 2")};
const QStringList names = {QStringLiteral("HEADLESS-1"), QStringLiteral("HEADLESS-2"),
                           QStringLiteral("HEADLESS-3")};

// In the order an output may go through them.
enum class Shown { Desktop, Black, Scene, Other };

const char* shownName(Shown s)
{
    switch (s) {
    case Shown::Desktop:
        return "desktop";
    case Shown::Black:
        return "black";
    case Shown::Scene:
        return "scene";
    default:
        return "something else";
    }
}

// The desktop is the magenta background and bar; black is black all over.
Shown judge(const QImage& shot)
{
    if (shot.isNull())
        return Shown::Other;
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    long magenta = 0, black = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            magenta += qRed(line[x]) > 240 && qGreen(line[x]) < 16 && qBlue(line[x]) > 240;
            black += std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) < 8;
        }
    }
    const long all = long(image.width()) * image.height();
    // The bar's workspace button and status text take a little of it.
    if (magenta * 10 >= all * 9)
        return Shown::Desktop;
    if (black == all)
        return Shown::Black;
    return SeaShot::sceneProblem(image).isEmpty() ? Shown::Scene : Shown::Other;
}

// 'T' while the process stands stopped.
char processState(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray after = f.readAll().split(')').value(1).trimmed();
    return after.isEmpty() ? '?' : after.at(0);
}

} // namespace

class TestCover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void desktopBlackScene_data();
    void desktopBlackScene();

private:
    std::unique_ptr<WaylandSession> session;
    std::unique_ptr<QProcess> saver;
    QString shim;
};

void TestCover::initTestCase()
{
    session = std::make_unique<WaylandSession>(
        WaylandSession::Compositor::Sway, outputs,
        TestSupport::defaultsWith({"Rain=false", "Tornado=false", "Sound=false"}),
        QStringList{QStringLiteral("output * bg #ff00ff solid_color")});
    QVERIFY2(session->isReady(), qPrintable(session->log()));
    // The test user may not reach the build folder.
    shim = session->dir.filePath(QStringLiteral("stop_after_swap.so"));
    QVERIFY(QFile::copy(QStringLiteral(MARIVO_STOP_AFTER_SWAP), shim));
    QVERIFY(TestUser::giveAway(shim, true, 0755));
    // The background is a client of the compositor's own, shown a moment after it starts.
    for (const QString& name : names)
        QTRY_VERIFY2_WITH_TIMEOUT(judge(session->screenshot(name)) == Shown::Desktop,
                                  qPrintable(name), 10000);
}

void TestCover::cleanup()
{
    if (saver && saver->state() != QProcess::NotRunning) {
        saver->kill();
        saver->waitForFinished(5000);
    }
    if (QTest::currentTestFailed() && saver)
        qInfo().noquote() << "saver:" << saver->readAll() << "\nsway:" << session->log();
    saver.reset();
    // The next start begins on the desktop again.
    for (const QString& name : names)
        QTRY_COMPARE_WITH_TIMEOUT(judge(session->screenshot(name)), Shown::Desktop, 10000);
}

void TestCover::desktopBlackScene_data()
{
    QTest::addColumn<int>("start");
    // A fault seen in one start of six shows in twelve most of the time.
    for (int start = 1; start <= 12; ++start)
        QTest::addRow("start %d", start) << start;
}

void TestCover::desktopBlackScene()
{
    saver = std::make_unique<QProcess>();
    saver->setProcessChannelMode(QProcess::MergedChannels);
    session->start(*saver, {QStringLiteral("/s")}, {QStringLiteral("LD_PRELOAD=") + shim});
    QVERIFY(saver->waitForStarted());
    const qint64 pid = saver->processId();
    QMap<QString, Shown> shown;
    QMap<QString, QStringList> seen;
    for (const QString& name : names) {
        shown[name] = Shown::Desktop;
        seen[name] << shownName(Shown::Desktop);
    }
    auto history = [&] {
        QStringList lines;
        for (const QString& name : names)
            lines << name + QStringLiteral(": ") + seen[name].join(QStringLiteral(" -> "));
        return lines.join(QStringLiteral("; "));
    };
    // Every output on the scene, each frame judged on the way there.
    while (std::any_of(names.begin(), names.end(),
                       [&](const QString& n) { return shown[n] != Shown::Scene; })) {
        const bool stopped = QTest::qWaitFor(
            [&] { return processState(pid) == 'T' || saver->state() != QProcess::Running; }, 20000);
        QVERIFY2(stopped && saver->state() == QProcess::Running,
                 qPrintable(QStringLiteral("no further frame; ") + history()));
        for (const QString& name : names) {
            const Shown now = judge(session->screenshot(name));
            if (now != shown[name])
                seen[name] << shownName(now);
            // Black comes between the desktop and the scene, and nothing goes back.
            const bool next = now == shown[name] ||
                              (now == Shown::Black && shown[name] == Shown::Desktop) ||
                              (now == Shown::Scene && shown[name] == Shown::Black);
            QVERIFY2(next, qPrintable(history()));
            shown[name] = now;
        }
        ::kill(pid_t(pid), SIGCONT);
    }
}

QTEST_MAIN(TestCover)
#include "tst_cover.moc"
