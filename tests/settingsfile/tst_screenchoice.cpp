/*
 * Checks how a stored list of screen entries picks the connected screens that show the scene, and
 * that the list survives the settings file. Text is parsed into entries, matched against connected
 * screens written in the same "name|manufacturer|model|serial" form, and the resulting flags are
 * compared as a short string. Further cases cover lists rejected whole, the escaping of single
 * entries, and a write into an existing file that may add one line and change nothing else.
 */
#include "render/settingsfile/CScreenChoice.h"
#include "render/settingsfile/CSettingsFile.h"

#include <QtTest>

// Which connected screens show the scene for a stored "Screens" list: plain values, no screens.
namespace {

// "name|manufacturer|model|serial" per screen, ';' between screens.
QVector<CScreenEntry> screens(const QString& text)
{
    // Empty text gives an empty list, not one blank screen, because empty parts are skipped; the
    // row with no screen at all needs this.
    QVector<CScreenEntry> list;
    for (const QString& one : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << CScreenEntry::fromText(one);
    return list;
}

// One letter per connected screen, in their order: flags true, false, true become "S-S", so a
// failed comparison shows at once which screen differs.
QString shown(const QVector<bool>& shows)
{
    QString s;
    for (bool b : shows)
        s += b ? QLatin1Char('S') : QLatin1Char('-');
    return s;
}

const QString dellOnHdmi = QStringLiteral("HDMI-1|Dell Inc.|DELL U2415|7MT01");
const QString laptop = QStringLiteral("eDP-1|BOE|0x0869|");
const QString tv = QStringLiteral("HDMI-2|Samsung|TV|4711");

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data"; the last two
// slots have no rows and run once.
class TestScreenChoice : public QObject
{
    Q_OBJECT

private slots:
    void showsScene_data();
    void showsScene();
    void badListsMeanEveryScreen_data();
    void badListsMeanEveryScreen();
    void entryText_data();
    void entryText();
    void storedAsWritten();
    void oldKeysUnchanged();
};

void TestScreenChoice::showsScene_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("connected");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QString>("expected");

    // Positions matter below: the laptop is 0, the Dell 1, the TV 2. A stored HDMI-2 with the
    // Dell's serial therefore gives "-S-", although the TV at 2 has that name.
    const QString three = laptop + ';' + dellOnHdmi + ';' + tv;
    QTest::addRow("nothing stored: every screen") << QStringList() << three << 0 << "SSS";
    QTest::addRow("a name alone") << QStringList{"HDMI-2"} << three << 0 << "--S";
    QTest::addRow("two names") << QStringList{"eDP-1", "HDMI-2"} << three << 0 << "S-S";
    QTest::addRow("the whole entry") << QStringList{dellOnHdmi} << three << 0 << "-S-";
    // The same monitor on another connector: its serial number wins over the name.
    QTest::addRow("serial wins over the name")
        << QStringList{"HDMI-2|Dell Inc.|DELL U2415|7MT01"} << three << 0 << "-S-";
    // A stored serial no screen has: then the name.
    QTest::addRow("another monitor on the connector")
        << QStringList{"HDMI-1|Dell Inc.|DELL U2415|OTHER"} << three << 0 << "-S-";
    // A compositor that offers no names: manufacturer and model.
    QTest::addRow("no names: manufacturer and model")
        << QStringList{"|Samsung|TV"} << "|BOE|0x0869;|Samsung|TV" << 0 << "-S";
    // Nothing matches "TV2", so the scene falls back to the primary, here index 0, and not to the
    // screen of the same manufacturer.
    QTest::addRow("no names: other model")
        << QStringList{"|Samsung|TV2"} << "|BOE|0x0869;|Samsung|TV" << 0 << "S-";
    // The TV at 2 has this manufacturer and model but also a name, so the entry without one does
    // not pick it. The primary is 1 here to tell the fallback from such a match.
    QTest::addRow("manufacturer and model never beat a name")
        << QStringList{"|Samsung|TV"} << three << 1 << "-S-";
    QTest::addRow("nothing matches: the primary") << QStringList{"DP-7"} << three << 2 << "--S";
    QTest::addRow("primary out of range: the first") << QStringList{"DP-7"} << three << 9 << "S--";
    QTest::addRow("no screen at all") << QStringList{"DP-7"} << QString() << 0 << "";
    // "HDMI" begins two connected names yet matches neither, which leaves the primary at 0.
    QTest::addRow("a name is matched whole") << QStringList{"HDMI"} << three << 0 << "S--";
    QTest::addRow("case counts") << QStringList{"hdmi-2"} << three << 0 << "S--";
}

void TestScreenChoice::showsScene()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, connected);
    QFETCH(int, primary);
    QFETCH(QString, expected);
    const QVector<bool> shows =
        CScreenChoice::showsScene(CScreenChoice::entriesFrom(stored), screens(connected), primary);
    QCOMPARE(shown(shows), expected);
}

void TestScreenChoice::badListsMeanEveryScreen_data()
{
    QTest::addColumn<QStringList>("stored");
    QStringList many;
    for (int i = 0; i < 65; ++i)
        many << QStringLiteral("DP-%1").arg(i);
    // One more than the 64 entries that are still accepted.
    QTest::addRow("65 entries") << many;
    // One bad entry discards the whole list, the sound "HDMI-2" beside it included.
    QTest::addRow("a tab") << QStringList{"HDMI-2", "HDMI\t2"};
    QTest::addRow("a newline") << QStringList{"HDMI-2\n"};
    // The explicit length of 7 keeps the NUL in the string; without it the conversion would stop
    // after "HDMI-2" and the row would test a sound name.
    QTest::addRow("a NUL") << QStringList{QString::fromUtf8("HDMI-2\0", 7)};
    QTest::addRow("257 bytes") << QStringList{"HDMI-2", QString(257, QLatin1Char('x'))};
    // The limit counts UTF-8 bytes, not characters: 129 letters of two bytes each make 258, over
    // the 256 allowed.
    QTest::addRow("129 two-byte letters") << QStringList{QString(129, QChar(0xe9))};
}

void TestScreenChoice::badListsMeanEveryScreen()
{
    QFETCH(QStringList, stored);
    // No entries is the same input as nothing stored, for which showsScene() turns on every
    // screen.
    QVERIFY(CScreenChoice::entriesFrom(stored).isEmpty());
    // Sound lists at the limits are read.
    QStringList limits;
    // 63 equal names plus one of 256 bytes reach both limits at once. The expected size of 64 also
    // shows that duplicates are kept.
    for (int i = 0; i < 63; ++i)
        limits << QStringLiteral("HDMI-2");
    limits << QString(256, QLatin1Char('x'));
    QCOMPARE(CScreenChoice::entriesFrom(limits).size(), 64);
    // 128 letters of two bytes are exactly 256 bytes.
    QCOMPARE(CScreenChoice::entriesFrom({QString(128, QChar(0xe9))}).size(), 1);
}

void TestScreenChoice::entryText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("text");
    QTest::addRow("a name alone") << "HDMI-1"
                                  << ""
                                  << ""
                                  << ""
                                  << "HDMI-1";
    QTest::addRow("all four") << "DP-1"
                              << "Dell Inc."
                              << "U2415"
                              << "7MT"
                              << "DP-1|Dell Inc.|U2415|7MT";
    // Empty fields at the end are dropped together with their bars.
    QTest::addRow("no serial") << "DP-1"
                               << "BOE"
                               << "0x0869"
                               << ""
                               << "DP-1|BOE|0x0869";
    // An empty name keeps its bar, as "BOE" alone would read back as a name.
    QTest::addRow("no name") << ""
                             << "BOE"
                             << ""
                             << ""
                             << "|BOE";
    // A bar or backslash inside a field gets a backslash before it, so the name a|b\c is stored as
    // a\|b\\c and the bar before x still separates fields.
    QTest::addRow("bars and backslashes") << "a|b\\c"
                                          << "x"
                                          << ""
                                          << ""
                                          << "a\\|b\\\\c|x";
}

void TestScreenChoice::entryText()
{
    QFETCH(QString, name);
    QFETCH(QString, manufacturer);
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(QString, text);
    const CScreenEntry entry{name, manufacturer, model, serial};
    QCOMPARE(entry.toText(), text);
    QVERIFY(CScreenEntry::fromText(text) == entry);
}

// A list written through the settings file reads back as the same entries, and a list that
// names nothing connected stays in the file as written.
void TestScreenChoice::storedAsWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The second entry's comma, blank and quotes also have a meaning in the list syntax of the
    // settings file, so both layers of quoting must undo each other.
    const QVector<CScreenEntry> entries = {CScreenEntry::fromText(dellOnHdmi),
                                           CScreenEntry::fromText(QStringLiteral("a, \"b\"|c"))};
    CSettingsFile file(dir.filePath(QStringLiteral("Marivo.ini")));
    QVERIFY(file.write({{QStringLiteral("Screens"), CScreenChoice::toNames(entries)}}));
    const QStringList stored = file.read().value(QStringLiteral("Screens")).toStringList();
    QCOMPARE(CScreenChoice::entriesFrom(stored), entries);
}

// A file of today with every key changed keeps every line when the choice of screens is added,
// and the new line is the only one more.
void TestScreenChoice::oldKeysUnchanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Marivo.ini"));
    QVERIFY(
        QFile::copy(QStringLiteral(MARIVO_SOURCE_DIR "/tests/data/every-key-changed.ini"), path));
    // QFile::copy() takes over the source's permissions, so a read-only source tree would
    // otherwise leave a copy that cannot be written.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Splitting at the newline alone keeps any carriage returns and a last empty piece after a
    // final newline, so the comparison below covers line ends too.
    const QList<QByteArray> oldLines = before.readAll().split('\n');
    before.close();
    const QVariantMap oldValues = CSettingsFile(path).read();

    QVERIFY(CSettingsFile(path).write({{QStringLiteral("Screens"), QStringList{dellOnHdmi}}}));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QList<QByteArray> newLines = after.readAll().split('\n');
    // Takes the new line out and checks that it stood there exactly once; what remains must equal
    // the old lines in content and order.
    QCOMPARE(newLines.removeAll("Screens=" + dellOnHdmi.toUtf8()), 1);
    QCOMPARE(newLines, oldLines);
    QVariantMap newValues = CSettingsFile(path).read();
    // Screens is the one value allowed to differ, so it is left out on both sides.
    newValues.remove(QStringLiteral("Screens"));
    QVariantMap withoutScreens = oldValues;
    withoutScreens.remove(QStringLiteral("Screens"));
    QCOMPARE(newValues, withoutScreens);
}

QTEST_GUILESS_MAIN(TestScreenChoice)
#include "tst_screenchoice.moc"
