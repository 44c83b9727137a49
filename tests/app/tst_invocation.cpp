/*
 * Checks how a list of arguments turns into a mode, a window handle and a display name. Each row
 * of the data table holds one command line and the three results expected of it; the test builds
 * an Invocation from the row and compares them in turn. The handle is read through a helper that
 * picks the getter by the mode, so one column serves signed and unsigned ids.
 */
#include "app/Invocation.h"

#include <QtTest>

// The command line as the program reads it once, for the platform step and the run alike.
namespace {

using Mode = Invocation::Mode;

// The handle by the mode's own rule: the preview's signed decimal, the daemon's window id.
qint64 handleOf(const Invocation& invocation)
{
    if (invocation.mode() == Mode::Preview)
        return invocation.previewHandle();
    // Modes without a handle come here too, and their rows expect 0. The 64-bit result keeps
    // 4294967295 positive, where a signed 32-bit one would turn it into -1.
    return static_cast<qint64>(invocation.windowId());
}

} // namespace

// Lets QVariant carry the enum, which the mode column and QFETCH need; it has to stand at global
// scope, outside the namespace above.
Q_DECLARE_METATYPE(Invocation::Mode)

class TestInvocation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with modes() by the _data suffix and runs it first to fill the table.
    void modes_data();
    void modes();
};

void TestInvocation::modes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<qint64>("handle");
    QTest::addColumn<QByteArray>("display");

    QTest::addRow("no argument") << QStringList() << Mode::Settings << 0LL << QByteArray();
    QTest::addRow("/c") << QStringList{"/c"} << Mode::Settings << 0LL << QByteArray();
    QTest::addRow("/s:1") << QStringList{"/s:1"} << Mode::Settings << 0LL << QByteArray();
    // The first argument that is not a Qt option decides, so a later /s changes nothing.
    QTest::addRow("hello /s") << QStringList{"hello", "/s"} << Mode::Settings << 0LL
                              << QByteArray();
    QTest::addRow("/s") << QStringList{"/s"} << Mode::FullScreen << 0LL << QByteArray();
    QTest::addRow("-platform xcb /s")
        << QStringList{"-platform", "xcb", "/s"} << Mode::FullScreen << 0LL << QByteArray();
    QTest::addRow("--platform xcb /s")
        << QStringList{"--platform", "xcb", "/s"} << Mode::FullScreen << 0LL << QByteArray();
    QTest::addRow("-style fusion /S")
        << QStringList{"-style", "fusion", "/S"} << Mode::FullScreen << 0LL << QByteArray();
    // With "=" the value sits in the same argument, and -reverse takes none, so /s is not
    // swallowed.
    QTest::addRow("-style=fusion -reverse /s") << QStringList{"-style=fusion", "-reverse", "/s"}
                                               << Mode::FullScreen << 0LL << QByteArray();
    QTest::addRow("-geometry 10x10 -qmljsdebugger=port:1 /s")
        << QStringList{"-geometry", "10x10", "-qmljsdebugger=port:1", "/s"} << Mode::FullScreen
        << 0LL << QByteArray();
    // Qt takes the next argument as the option's value, whatever it looks like.
    QTest::addRow("-name /s") << QStringList{"-name", "/s"} << Mode::Settings << 0LL
                              << QByteArray();
    QTest::addRow("-platform /s") << QStringList{"-platform", "/s"} << Mode::Settings << 0LL
                                  << QByteArray();
    QTest::addRow("-sync /s") << QStringList{"-sync", "/s"} << Mode::Settings << 0LL
                              << QByteArray();

    QTest::addRow("/p 5") << QStringList{"/p", "5"} << Mode::Preview << 5LL << QByteArray();
    QTest::addRow("/P 5") << QStringList{"/P", "5"} << Mode::Preview << 5LL << QByteArray();
    QTest::addRow("-display :1 /p 5")
        << QStringList{"-display", ":1", "/p", "5"} << Mode::Preview << 5LL << QByteArray(":1");
    QTest::addRow("/p --display :1 5")
        << QStringList{"/p", "--display", ":1", "5"} << Mode::Preview << 5LL << QByteArray(":1");
    // The last display given wins.
    QTest::addRow("-display :1 -display :2 /p 5")
        << QStringList{"-display", ":1", "-display", ":2", "/p", "5"} << Mode::Preview << 5LL
        << QByteArray(":2");
    QTest::addRow("/p -stylesheet a.qss 5")
        << QStringList{"/p", "-stylesheet", "a.qss", "5"} << Mode::Preview << 5LL << QByteArray();
    QTest::addRow("/p") << QStringList{"/p"} << Mode::Preview << 0LL << QByteArray();
    QTest::addRow("/p abc") << QStringList{"/p", "abc"} << Mode::Preview << 0LL << QByteArray();
    // One above the largest signed 32-bit number: the handle becomes 0 instead of wrapping round.
    QTest::addRow("/p 2147483648")
        << QStringList{"/p", "2147483648"} << Mode::Preview << 0LL << QByteArray();
    // The minus sign does not make the handle an option to skip.
    QTest::addRow("/p -5") << QStringList{"/p", "-5"} << Mode::Preview << -5LL << QByteArray();

    QTest::addRow("--root") << QStringList{"--root"} << Mode::HackRoot << 0LL << QByteArray();
    // Unlike /S and /P, the double-dash words must match in case.
    QTest::addRow("--ROOT") << QStringList{"--ROOT"} << Mode::Settings << 0LL << QByteArray();
    // 0x2A is 2 * 16 + 10 = 42.
    QTest::addRow("--window-id 0x2A")
        << QStringList{"--window-id", "0x2A"} << Mode::HackWindow << 42LL << QByteArray();
    QTest::addRow("--window-id 4294967295") << QStringList{"--window-id", "4294967295"}
                                            << Mode::HackWindow << 4294967295LL << QByteArray();
    // 2^32, one more than the id in the row above, no longer fits 32 bits and gives 0.
    QTest::addRow("--window-id 0x100000000")
        << QStringList{"--window-id", "0x100000000"} << Mode::HackWindow << 0LL << QByteArray();
    QTest::addRow("--window-id") << QStringList{"--window-id"} << Mode::HackWindow << 0LL
                                 << QByteArray();
    QTest::addRow("--Window-Id 5")
        << QStringList{"--Window-Id", "5"} << Mode::Settings << 0LL << QByteArray();
}

void TestInvocation::modes()
{
    QFETCH(QStringList, args);
    QFETCH(Mode, mode);
    QFETCH(qint64, handle);
    QFETCH(QByteArray, display);
    // The program name comes first, as in argv.
    const Invocation invocation(QStringList{"Marivo"} + args);
    QCOMPARE(invocation.mode(), mode);
    // A failed QCOMPARE returns, so the handle is read only once the mode that selects its getter
    // is right.
    QCOMPARE(handleOf(invocation), handle);
    QCOMPARE(invocation.display(), display);
}

QTEST_GUILESS_MAIN(TestInvocation)
#include "tst_invocation.moc"
