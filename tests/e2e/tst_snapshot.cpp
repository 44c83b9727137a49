/*
 * Runs the snapshot tool as a separate process and judges it from outside, by exit code, stderr
 * and the image file it writes. One data-driven test renders a few frames and samples a point near
 * the top and one near the bottom of the picture; the other passes bad command lines and expects
 * an error and no file. Each case works in its own temporary folder, so no output is left over
 * from an earlier one.
 */
#include "tests/support/testsupport.h"

#include <QtTest>

// tools/render_snapshot, the maker of the README's pictures: settings from a file and from the
// command line reach the picture, and mistakes leave no picture behind.
namespace {

QString tool()
{
    // The tool is looked up relative to the folder of the main executable, so the two must keep
    // this layout.
    return QFileInfo(MARIVO_EXECUTABLE).absolutePath() + "/tools/render_snapshot";
}

// A plain red sea and nothing above it, so that the picture's halves are known.
const QStringList redSea = {"SeaTextured=false", "SeaColor=#ff0000", "SeaFog=false",
                            "Balloon=false",     "Rain=false",       "Tornado=false"};

} // namespace

class TestSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picture_data();
    void picture();
    void refused_data();
    void refused();
};

void TestSnapshot::initTestCase()
{
    QVERIFY2(QFileInfo(tool()).isExecutable(), qPrintable(tool() + " is not built"));
}

void TestSnapshot::picture_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QColor>("sea");
    QTest::newRow("settings as arguments")
        << QByteArray() << (QStringList{"--size", "200x100"} + redSea) << QColor(Qt::red);
    const QByteArray greenSea = "[General]\nSeaWave=3\nSeaColor=#00ff00\n";
    QTest::newRow("settings file")
        << greenSea << QStringList{"--size", "160x120"} << QColor(Qt::green);
    // picture() appends --ini after these arguments, so red must win over the file's green even
    // though it comes first on the command line.
    QTest::newRow("file, then an argument")
        << greenSea << QStringList{"--size", "160x120", "SeaColor=red"} << QColor(Qt::red);
}

void TestSnapshot::picture()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, args);
    QFETCH(QColor, sea);
    QTemporaryDir dir;
    // An empty ini means no --ini at all. The file object closes at the end of this block, which
    // flushes the text to disk before the tool starts.
    if (!ini.isEmpty()) {
        QFile f(dir.filePath("in.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        args << "--ini" << f.fileName();
    }
    const QString out = dir.filePath("out.png");
    QProcess p;
    p.start(tool(), args + QStringList{"--frames", "3", out});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    const QImage picture(out);
    // Every row must pass --size: without it indexOf gives -1 and the first argument would be
    // split instead. "200x100" becomes 200 and 100.
    const QStringList size = args.at(args.indexOf("--size") + 1).split('x');
    QCOMPARE(picture.size(), QSize(size[0].toInt(), size[1].toInt()));
    const QColor sky = TestSupport::meanColor(picture, picture.width() / 2, 3, 2);
    const QColor water =
        TestSupport::meanColor(picture, picture.width() / 2, picture.height() - 4, 2);
    QVERIFY2(TestSupport::near(sky, Qt::black, 30), qPrintable(TestSupport::describe(sky)));
    // The lit sea is darker than its colour: only the colour's own channel may stand out.
    const int own = sea == Qt::red ? water.red() : sea == Qt::blue ? water.blue() : water.green();
    // The sum of the other two channels: water of (90, 20, 10) against red gives own 90 and others
    // 30, which passes.
    const int others = water.red() + water.green() + water.blue() - own;
    QVERIFY2(own > 40 && own > others, qPrintable(TestSupport::describe(water)));
}

void TestSnapshot::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no output") << QStringList{"--frames", "1"};
    QTest::newRow("unknown setting") << QStringList{"Sea=1", "OUT"};
    QTest::newRow("no key") << QStringList{"=1", "OUT"};
    QTest::newRow("bad size") << QStringList{"--size", "12", "OUT"};
    QTest::newRow("no frames") << QStringList{"--frames", "0", "OUT"};
    QTest::newRow("missing file") << QStringList{"--ini", "/nonexistent/Marivo.ini", "OUT"};
}

void TestSnapshot::refused()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString out = dir.filePath("out.png");
    QProcess p;
    // The anchors replace only an argument that is exactly OUT; the "no output" row has none and
    // goes through unchanged.
    p.start(tool(), args.replaceInStrings(QRegularExpression("^OUT$"), out));
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
    // The message must be the very first thing on stderr, so any earlier warning fails the case
    // too.
    QVERIFY(p.readAllStandardError().startsWith("render_snapshot: "));
    QVERIFY(!QFile::exists(out));
}

QTEST_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
