#include "tests/support/ForeignValues.h"
#include "tests/support/Saver.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

// The real preview on a settings file holding lists nested so deep that rebuilding them
// overflows the stack: it shows in its host, goes with it, ends normally and leaves every byte
// it did not write. It says once what it left alone where that was one of its own settings or
// the whole file.
class TestForeignSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void preview_data();
    void preview();

private:
    XDisplay x;
};

void TestForeignSettings::initTestCase()
{
    QVERIFY(x.ok());
    QVERIFY(QFile::exists(MARIVO_EXECUTABLE));
}

void TestForeignSettings::preview_data()
{
    using ForeignValues::nestedLists;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("said"); // lines that name the file
    const QByteArray light = SettingsLiterals::lightScene();
    const QByteArray flagged = "[General]\n2F=false\n" + light.mid(light.indexOf('\n') + 1);
    const QByteArray other = "\n[Other]\nDeep=" + nestedLists(100000) + '\n';
    QTest::newRow("100000 deep in [Other]") << light + other << flagged + other << 0;
    const QByteArray own = "SeaColor=" + nestedLists(100000) + '\n';
    QTest::newRow("100000 deep as SeaColor") << light + own << flagged + own << 1;
    // Over 1 MiB: the file counts as missing and is not written.
    const QByteArray deepest = light + "Deep=" + nestedLists(300000) + '\n';
    QTest::newRow("300000 deep in [General]") << deepest << deepest << 1;
}

void TestForeignSettings::preview()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, after);
    QFETCH(int, said);
    Saver saver;
    QVERIFY(saver.install(file));
    const xcb_window_t host = x.createWindow(QRect(0, 0, 160, 120));
    saver.start({"/p", QString::number(host)});
    const auto ended = [&] { return saver.process.state() == QProcess::NotRunning; };
    QVERIFY(QTest::qWaitFor([&] { return x.children(host).size() == 1 || ended(); }, 10000));
    QVERIFY(!saver.crashed());
    QVERIFY(!ended());
    x.destroyWindow(host);
    QVERIFY(saver.finishes(15000));
    QVERIFY(!saver.crashed());
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(TestSupport::fileBytes(saver.iniPath()) == after);
    QCOMPARE(saver.errors().count(saver.iniPath().toLocal8Bit()), said);
}

QTEST_MAIN(TestForeignSettings)
#include "tst_foreignsettings.moc"
