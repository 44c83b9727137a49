#include "render/settingsfile/CIniFile.h"
#include "render/settingsfile/CSettingsFile.h"

#include <QColor>
#include <QElapsedTimer>
#include <QtTest>

namespace {

const QByteArray byteOrderMark = "\xef\xbb\xbf";

// Four bytes, most significant first, as a variant's stream has them.
QByteArray be32(quint32 v)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(v >> shift);
    return bytes;
}

// A variant's bytes as they may stand raw in a value: a list holding a list ... depth lists
// deep, an int at the bottom (8 bytes a level).
QByteArray nestedListBytes(int depth)
{
    return be32(9) + be32(1) + (be32(9) + be32(1)).repeated(depth - 1) + be32(2) + be32(0);
}

// The settings a case is about, as text: "Key=value", a colour by its name, a list joined by '|'.
QString text(const QVariantMap& values, const QString& key)
{
    const QVariant value = values.value(key);
    switch (value.userType()) {
    case QMetaType::Bool:
        return key + '=' + (value.toBool() ? "true" : "false");
    case QMetaType::QColor:
        return key + '=' +
               (value.value<QColor>().isValid() ? value.value<QColor>().name()
                                                : QStringLiteral("invalid"));
    case QMetaType::QStringList:
        return key + '=' + value.toStringList().join('|');
    default:
        return key + '=' + value.toString();
    }
}

QStringList texts(const QVariantMap& values, const QStringList& expected)
{
    QStringList out;
    for (const QString& entry : expected)
        out << text(values, entry.section('=', 0, 0));
    return out;
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hostileFiles_data();
    void hostileFiles();
    void writes_data();
    void writes();
    void openQuoteLeftAlone();
    void saverSettingsStayOutUntilChosen();
    void linearRead();

private:
    QString write(const QByteArray& bytes);
    QByteArray bytesOf() const;

    std::unique_ptr<QTemporaryDir> dir;
    QString ini;
};

void TestIniFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    ini = dir->filePath("Marivo.ini");
}

QString TestIniFile::write(const QByteArray& bytes)
{
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + ini;
    return QString();
}

QByteArray TestIniFile::bytesOf() const
{
    QFile file(ini);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever the file holds, the reader gives each setting a value of its kind and no process
// crashes, stalls or grows: the forms it does not understand read as missing.
void TestIniFile::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    const QByteArray intFive = "@Variant(" + be32(2) + be32(5) + ')';
    const QByteArray deep = "@Variant(" + nestedListBytes(130000) + ')';
    QTest::addRow("file BOM, nested list in [General]")
        << byteOrderMark + "[General]\nSeaWave=" + byteOrderMark + deep + "\nBalloon=false\n"
        << QStringList{"SeaWave=0", "Balloon=false"};
    QTest::addRow("value BOM without a file BOM")
        << "[General]\nSeaWave=" + byteOrderMark + intFive + "\nRainDrop=7\n"
        << QStringList{"SeaWave=0", "RainDrop=7"};
    QTest::addRow("BOM after an opening quote")
        << "[General]\nSeaWave=\"" + byteOrderMark + intFive + "\"\n"
        << QStringList{"SeaWave=0"};
    QTest::addRow("20-byte int variant behind a BOM")
        << "[General]\nSeaWave=" + byteOrderMark + "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
        << QStringList{"SeaWave=0"};
    QTest::addRow("20-byte int variant behind a BOM, file BOM")
        << byteOrderMark + "[General]\nSeaWave=" + byteOrderMark +
               "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
        << QStringList{"SeaWave=0"};
    QTest::addRow("int variant without a BOM")
        << QByteArray("[General]\nSeaWave=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n")
        << QStringList{"SeaWave=0"};
    QTest::addRow("BOM in a colour")
        << "[General]\nRainColor=" + byteOrderMark + "#00ff00\nSeaColor=#00ff00\n"
        << QStringList{"RainColor=invalid", "SeaColor=#00ff00"};
    QTest::addRow("bytes that are no UTF-8")
        << QByteArray("[General]\nSeaColor=gr\xe9y\nBalloon=\xff\n")
        << QStringList{"SeaColor=invalid", "Balloon=false"};
    QTest::addRow("colour as streamed, quoted and escaped")
        << QByteArray("[General]\nSeaColor=\"@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\x1\\x1,,\\x3"
                      "\\x3\\0\\0)\"\n")
        << QStringList{"SeaColor=#012c03"};
    QTest::addRow("a list where a count goes") << QByteArray("[General]\nSeaWave=5, 6\nRain=a,b\n")
                                               << QStringList{"SeaWave=0", "Rain=false"};
    QTest::addRow("@@ stands for @, @Invalid() for nothing")
        << QByteArray("[General]\nBalloon=@@x\nRain=@Invalid()\nSeaWave=@Invalid()\n")
        << QStringList{"Balloon=true", "Rain=false", "SeaWave=0"};
    QTest::addRow("the last line of a key counts")
        << QByteArray("[General]\nSeaWave=4\n[Other]\nSeaWave=9\n[general]\nSeaWave=6\n")
        << QStringList{"SeaWave=6"};
    QTest::addRow("comment and blank before [General]")
        << QByteArray("[Other]\nX=@Variant(\\0\\0\\0\\x7f)\n;note\n [General]\nSeaWave=10\n")
        << QStringList{"SeaWave=10"};
    QTest::addRow("blanks: vertical tabs, form feeds, spaces after a closing quote")
        << QByteArray("[General]\n\vSeaWave\f =4\nScreens=\"DP-1\"  , \"eDP-1\" x\n")
        << QStringList{"SeaWave=4", "Screens=DP-1|eDP-1x"};
    QTest::addRow("a byte-order mark before a key")
        << "[General]\nSeaWave=3\n" + byteOrderMark + "SeaWave=4\n"
        << QStringList{"SeaWave=4"};
    QTest::addRow("screens as a list, a choice understood")
        << QByteArray("[General]\nScreens=DP-1, \"HDMI, 2\", @@3\nOnBattery=still\n")
        << QStringList{"Screens=DP-1|HDMI, 2|@3", "OnBattery=still"};
    QTest::addRow("one screen, a choice not understood")
        << QByteArray("[General]\nScreens=eDP-1\nOnBattery=sleep\n")
        << QStringList{"Screens=eDP-1", "OnBattery=run"};
    QTest::addRow("screens as a variant, a choice behind a BOM")
        << "[General]\nScreens=" + deep.left(2000) + "\nOnBattery=" + byteOrderMark + "black\n"
        << QStringList{"Screens=", "OnBattery=run"};
    QTest::addRow("a list of a million names")
        << "[General]\nScreens=" + QByteArray(1000000, ',') + "\nOnBattery=black\n"
        << QStringList{"Screens=", "OnBattery=black"};
}

void TestIniFile::hostileFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QVERIFY(file.size() <= CIniFile::maxSize);
    const QString failed = write(file);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(texts(CSettingsFile(ini).read(), expected), expected);
}

// A write puts the program's lines in place of its keys' lines in [General], or adds them there,
// keeps every other byte, and what it wrote reads back.
void TestIniFile::writes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QByteArray>("after"); // empty: only read back, and the foreign line kept
    QTest::addColumn<QByteArray>("kept");
    const QByteArray deepItem =
        "List=a, " + byteOrderMark + "@Variant(" + nestedListBytes(120000) + ")\n";
    QTest::addRow("nested list as an item in [Other], file BOM")
        << byteOrderMark + "[General]\nSeaWave=3\n[Other]\n" + deepItem
        << QVariantMap{{"SeaWave", 5}}
        << byteOrderMark + "[General]\nSeaWave=5\n[Other]\n" + deepItem << deepItem;
    const QByteArray foreign = "X=@Variant(\\0\\0\\0\\x7f)\n";
    QTest::addRow("comment and blank before [General]")
        << "[Other]\n" + foreign + ";note\n [General]\nSeaWave=10\n"
        << QVariantMap{{"SeaWave", 5}} << "[Other]\n" + foreign + ";note\n [General]\nSeaWave=5\n"
        << foreign;
    QTest::addRow("a key new to the file goes where it sorts")
        << QByteArray("[General]\nBalloon=true\nSound=true\n") << QVariantMap{{"SeaWave", 2}}
        << QByteArray("[General]\nBalloon=true\nSeaWave=2\nSound=true\n") << QByteArray();
    QTest::addRow("no [General] yet")
        << QByteArray("[Other]\nA=1\n") << QVariantMap{{"SeaWave", 2}, {"Rain", false}}
        << QByteArray("[General]\nRain=false\nSeaWave=2\n\n[Other]\nA=1\n") << QByteArray();
    QTest::addRow("line ends of the file's own")
        << QByteArray("[General]\r\nSound=true\r\n") << QVariantMap{{"Balloon", false}}
        << QByteArray("[General]\r\nBalloon=false\r\nSound=true\r\n") << QByteArray();
    QTest::addRow("screens and a choice")
        << QByteArray("[General]\nSeaWave=2\n")
        << QVariantMap{{"Screens", QStringList{"DP-1", "HDMI, 2", "@x", " pad "}},
                       {"OnBattery", "black"}}
        << QByteArray("[General]\nOnBattery=black\nScreens=DP-1, \"HDMI, 2\", @@x, \" pad \"\n"
                      "SeaWave=2\n")
        << QByteArray();
    // As QSettings keeps an empty list: apart from a list of one empty name.
    QTest::addRow("no screens") << QByteArray("[General]\nScreens=DP-1\n")
                                << QVariantMap{{"Screens", QStringList()}}
                                << QByteArray("[General]\nScreens=@Invalid()\n") << QByteArray();
}

void TestIniFile::writes()
{
    QFETCH(QByteArray, file);
    QFETCH(QVariantMap, values);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, kept);
    const QString failed = write(file);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    CSettingsFile settings(ini);
    settings.write(values);
    const QByteArray written = bytesOf();
    if (!after.isEmpty())
        QCOMPARE(written, after);
    QVERIFY(written.contains(kept));
    const QVariantMap read = settings.read();
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        QCOMPARE(text(read, value.key()), text(values, value.key()));
}

// A quote left open takes every line after it into its value: a line added there would not be
// read. Such a write is left undone and the file stays as it was.
void TestIniFile::openQuoteLeftAlone()
{
    const QByteArray file = "[General]\nSeaWave=3\nBalloon=\"open\nRain=true\n";
    const QString failed = write(file);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(!CSettingsFile(ini).write({{"SeaWave", 4}, {"Sound", false}}));
    QCOMPARE(bytesOf(), file);
    // Before the quote there is room.
    QVERIFY(CSettingsFile(ini).write({{"SeaWave", 4}, {"RainDrop", 5}}));
    QCOMPARE(CSettingsFile(ini).read().value("SeaWave").toInt(), 4);
    QCOMPARE(CSettingsFile(ini).read().value("RainDrop").toInt(), 5);
}

// The saver's settings nobody chose stay out of a file the scene writes; once chosen, they stay.
void TestIniFile::saverSettingsStayOutUntilChosen()
{
    CSettingsFile settings(ini);
    QVariantMap values = settings.read();
    QCOMPARE(values.value("Screens").toStringList(), QStringList());
    QCOMPARE(values.value("OnBattery").toString(), QString("run"));
    settings.write(values);
    QVERIFY(!bytesOf().contains("Screens") && !bytesOf().contains("OnBattery"));
    values["OnBattery"] = "still";
    settings.write(values);
    values["OnBattery"] = "run";
    settings.write(values);
    QVERIFY(bytesOf().contains("\nOnBattery=run\n"));
    QVERIFY(!bytesOf().contains("Screens"));
}

// However the lines fall, one reading is one pass: a file of a megabyte of section starts that
// never close (quadratic to search for their ends) is read at once.
void TestIniFile::linearRead()
{
    QByteArray file;
    // Room left for the line written.
    while (file.size() + 64 <= CIniFile::maxSize)
        file += "[\n";
    const QString failed = write(file);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QElapsedTimer clock;
    clock.start();
    const QVariantMap values = CSettingsFile(ini).read();
    CSettingsFile(ini).write({{"SeaWave", 3}});
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms < 2000, qPrintable(QString("%1 ms to read and write").arg(ms)));
    QCOMPARE(values.value("SeaWave").toInt(), 0);
    QCOMPARE(CSettingsFile(ini).read().value("SeaWave").toInt(), 3);
}

// No GUI, no X server: the settings file needs none.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
