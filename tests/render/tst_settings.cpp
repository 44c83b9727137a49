#include "render/CSettingsTable.h"
#include "render/QtSea.h"
#include "tests/support/RunFlagHolder.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/TestUser.h"

#include <QtTest>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hands a path to the user of settingsLocation, who may then write there, or opens it for
// reading and running only.
bool giveAway(const QString& path, bool writable)
{
    return TestUser::giveAway(path, writable, writable ? 0700 : 0555);
}

// The scene and the settings file it reads, in a folder of its own.
using Fixture = SettingsFolder;

QStringList settingsKeys()
{
    QStringList keys;
    for (const CSetting& setting : CSettingsTable::all())
        keys << setting.key;
    return keys;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files in tests/data: written by the program itself (built against Qt 5, or against Qt 6 for
// "qt6-*.ini"), or by hand with what the program left after saving on top of them
// ("<name>.saved.ini"). Both builds read every file and save the same bytes.
QString dataFile(const QString& name)
{
    return QStringLiteral(MARIVO_SOURCE_DIR "/tests/data/") + name;
}

// A colour as the README names it for people: "85, 0, 127 (purple)" or a word.
QColor readmeColour(const QString& text)
{
    const QRegularExpressionMatch rgb =
        QRegularExpression("^(\\d+), (\\d+), (\\d+)\\b").match(text);
    if (rgb.hasMatch())
        return QColor(rgb.captured(1).toInt(), rgb.captured(2).toInt(), rgb.captured(3).toInt());
    const QHash<QString, QColor> words = {
        {"red", Qt::red}, {"green", Qt::green}, {"blue", Qt::blue}, {"light grey", Qt::lightGray}};
    return words.value(text);
}

// The README's settings table, a row as "key | range | default" with the Meaning column left
// out and a colour given as its hexadecimal name.
QStringList readmeSettings()
{
    QStringList rows;
    const QStringList lines =
        QString::fromUtf8(bytesOf(MARIVO_SOURCE_DIR "/README.md")).split('\n');
    const int header = lines.indexOf("| Key | Meaning | Range (dialog) | Default |");
    for (int i = header + 2; header >= 0 && i < lines.size() && lines[i].startsWith('|'); ++i) {
        QStringList cells = lines[i].split('|');
        if (cells.size() != 6) {
            rows << lines[i];
            continue;
        }
        for (QString& cell : cells)
            cell = cell.trimmed().remove('`');
        if (cells[3] == "colour")
            cells[4] = readmeColour(cells[4]).name();
        rows << QStringList{cells[1], cells[3], cells[4]}.join(" | ");
    }
    return rows;
}

// Every setting of a scene as text, in the order of the settings keys.
QStringList state(const QtSea& s)
{
    auto c = [](const QColor& color) {
        return color.isValid() ? color.name() : QStringLiteral("invalid");
    };
    auto b = [](bool v) { return QString::number(v); };
    return {b(s.isBalloon()),        c(s.balloonColor()),
            b(s.isBalloonTexture()), b(s.isRain()),
            c(s.rainColor()),        QString::number(s.rainDrop()),
            c(s.seaColor()),         b(s.isSeaFog()),
            b(s.isSeaTextured()),    QString::number(s.seaWave()),
            b(s.isSeaWired()),       b(s.isTornado()),
            c(s.tornadoColor()),     QString::number(s.tornadoDrop()),
            b(s.isSeaFlow()),        b(s.isSound())};
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void fileToScene_data();
    void fileToScene();
    void storedFiles_data();
    void storedFiles();
    void readmeTableFollowsSettings();
    void noFileWritesNothingUntilFirstFlag();
    void roundTrip();
    void deletedFileIsRecreatedFromScene();
    void settingsLocation_data();
    void settingsLocation();
    void runFlags();
    void concurrentWriters();
};

void TestSettings::fileToScene_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    const QStringList allOff = {"0", "invalid", "0", "0", "invalid", "0", "invalid", "0",
                                "0", "5",       "0", "0", "invalid", "0", "0",       "0"};
    QTest::newRow("only SeaWave=5") << QByteArray("[General]\nSeaWave=5\n") << allOff;
    QStringList green = allOff;
    green[4] = "#00ff00";
    QTest::newRow("RainColor by hand")
        << QByteArray("[General]\nSeaWave=5\nRainColor=#00ff00\n") << green;
    QStringList named = allOff;
    named[0] = "1";
    named[12] = "#ff0000";
    named[13] = "1000";
    QTest::newRow("named colour, spaces")
        << QByteArray(
               "[General]\nSeaWave = 5\nBalloon = true\nTornadoColor=red\nTornadoDrop=1000\n")
        << named;
    QStringList capped = allOff;
    capped[5] = "1000000";
    capped[9] = "1000";
    capped[13] = "0";
    QTest::newRow("huge and negative counts")
        << QByteArray("[General]\nRainDrop=2147483647\nSeaWave=99999\nTornadoDrop=-7\n") << capped;
    QStringList overflow = allOff;
    overflow[5] = "0";
    overflow[9] = "0";
    QTest::newRow("counts beyond int")
        << QByteArray("[General]\nRainDrop=99999999999999999999\nSeaWave=-99999999999\n")
        << overflow;
    QStringList wrongTypes = allOff;
    wrongTypes[0] = "1"; // any text but "", "0" and "false" reads as true
    wrongTypes[9] = "0";
    QTest::newRow("wrong types")
        << QByteArray("[General]\nBalloon=maybe\nSeaWave=lots\nRainColor=12\nSeaColor=true\n"
                      "Sound=@Invalid()\nFlow=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\tQDateTime)\n")
        << wrongTypes;
    QStringList broken = allOff;
    broken[9] = "0";
    QTest::newRow("broken variants")
        << QByteArray("[General]\nBalloonColor=@Variant(\nSeaColor=@Variant(\\0\\0\\0\\x43\\x1\n"
                      "RainColor=@Variant(\\xff\\xff\\xff\\xff)\nTornadoColor=\"@Variant(zz\"\n")
        << broken;
    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 256);
    QStringList allZero = allOff;
    allZero[9] = "0";
    QTest::newRow("binary junk") << junk << allZero;
    QTest::newRow("empty file") << QByteArray() << allZero;
}

void TestSettings::fileToScene()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    Fixture f;
    f.write(file);
    const auto scene = f.scene();
    QCOMPARE(state(*scene), expected);
}

// A file is read into the same scene as ever, and saving on top of it leaves the same bytes:
// the program's own files come back unchanged, hand-edited ones as the program always left them.
void TestSettings::storedFiles_data()
{
    QTest::addColumn<QString>("file"); // empty: no file at all
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("saved");
    const QStringList defaults = {"1", "#ff0000", "1", "1", "#55007f", "20000", "#0000ff", "1",
                                  "1", "10",      "0", "1", "#c0c0c0", "20000", "1",       "1"};
    QTest::newRow("no file") << QString() << defaults << "defaults.ini";
    QTest::newRow("defaults") << "defaults.ini" << defaults << "defaults.ini";
    QTest::newRow("every key changed")
        << "every-key-changed.ini"
        << QStringList{"0", "#010203", "0", "0", "#fe8007", "1234", "#112233", "0",
                       "0", "77",      "1", "0", "#c86432", "4321", "0",       "0"}
        << "every-key-changed.ini";
    QTest::newRow("defaults, Qt 6") << "qt6-defaults.ini" << defaults << "qt6-defaults.ini";
    QTest::newRow("every key changed and run flags, Qt 6")
        << "qt6-every-key-changed.ini"
        << QStringList{"0", "#0a141e", "0", "1", "#fa8000", "98765", "#00ff7f", "0",
                       "0", "42",      "1", "0", "#ffffff", "1000",  "0",       "0"}
        << "qt6-every-key-changed.ini";
    QTest::newRow("hex colours") << "hand-hex-colours.ini"
                                 << QStringList{"1",       "#00ff00", "0", "0", "#00ff00", "0",
                                                "#ff8000", "0",       "0", "7", "0",       "0",
                                                "#112233", "0",       "0", "0"}
                                 << "hand-hex-colours.saved.ini";
    QTest::newRow("colour names, spaces")
        << "hand-colour-names.ini"
        << QStringList{"0", "#008000", "0", "1", "#87ceeb", "1500", "#000080", "0",
                       "0", "12",      "0", "0", "invalid", "0",    "0",       "0"}
        << "hand-colour-names.saved.ini";
    QTest::newRow("negative and huge counts")
        << "hand-extreme-counts.ini"
        << QStringList{"0", "invalid", "0", "0", "invalid", "0",       "invalid", "0",
                       "0", "1000",    "0", "1", "invalid", "1000000", "0",       "0"}
        << "hand-extreme-counts.saved.ini";
    QTest::newRow("garbage counts and flags")
        << "hand-garbage-counts.ini"
        << QStringList{"1", "invalid", "0", "0", "invalid", "0", "invalid", "0",
                       "0", "0",       "0", "0", "invalid", "0", "0",       "0"}
        << "hand-garbage-counts.saved.ini";
    QTest::newRow("missing keys, a run flag")
        << "hand-missing-keys.ini"
        << QStringList{"0", "invalid", "0", "0", "invalid", "0", "invalid", "0",
                       "0", "5",       "0", "1", "invalid", "0", "0",       "0"}
        << "hand-missing-keys.saved.ini";
    QTest::newRow("no section") << "hand-no-section.ini"
                                << QStringList{"0",       "invalid", "0", "1", "#123456", "0",
                                               "invalid", "0",       "0", "3", "0",       "0",
                                               "invalid", "0",       "0", "0"}
                                << "hand-no-section.saved.ini";
}

void TestSettings::storedFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, saved);
    Fixture f;
    if (!file.isEmpty())
        f.write(bytesOf(dataFile(file)));
    const auto scene = f.scene();
    QCOMPARE(state(*scene), expected);
    scene->saveSettings();
    const QByteArray want = bytesOf(dataFile(saved));
    QVERIFY(!want.isEmpty());
    QCOMPARE(bytesOf(f.ini()), want);
}

// The README's settings table names every key in the table's order, with the range the dialog
// offers and the default.
void TestSettings::readmeTableFollowsSettings()
{
    QStringList table;
    for (const CSetting& setting : CSettingsTable::all()) {
        QString range, byDefault;
        switch (setting.type) {
        case CSetting::Bool:
            range = "true / false";
            byDefault = setting.byDefault.toBool() ? "true" : "false";
            break;
        case CSetting::Count:
            range = QString("%1 \u2013 %2").arg(setting.slider.minimum).arg(setting.slider.maximum);
            byDefault = QString::number(setting.byDefault.toInt());
            break;
        case CSetting::Colour:
            range = "colour";
            byDefault = setting.byDefault.value<QColor>().name();
            break;
        }
        table << QStringList{setting.key, range, byDefault}.join(" | ");
    }
    QCOMPARE(readmeSettings(), table);
}

void TestSettings::noFileWritesNothingUntilFirstFlag()
{
    Fixture f;
    const auto scene = f.scene();
    const QStringList defaults = {"1", "#ff0000", "1", "1", "#55007f", "20000", "#0000ff", "1",
                                  "1", "10",      "0", "1", "#c0c0c0", "20000", "1",       "1"};
    QCOMPARE(state(*scene), defaults);
    QVERIFY(!QFile::exists(f.ini()));
    QVERIFY(!scene->readRunFlag("1F"));
    QVERIFY(!QFile::exists(f.ini()));

    scene->writeRunFlag("2F", true);
    QVERIFY(QFile::exists(f.ini()));
    QSettings s(f.ini(), QSettings::IniFormat);
    QStringList keys = s.allKeys();
    keys.sort();
    QStringList want = settingsKeys();
    want << "2F";
    want.sort();
    QCOMPARE(keys, want);
    QCOMPARE(s.value("RainColor").value<QColor>(), QColor(85, 0, 127));
    QCOMPARE(s.value("2F").toBool(), true);
    QVERIFY(scene->readRunFlag("2F"));
}

void TestSettings::roundTrip()
{
    Fixture f;
    f.write("[General]\nSeaWave=3\n");
    auto first = f.scene();
    first->setBalloon(true);
    first->setBalloonColor(QColor(1, 2, 3));
    first->setBalloonTexture(true);
    first->setRain(true);
    first->setRainColor(QColor(254, 128, 7));
    first->setRainDrop(1234);
    first->setSeaColor(QColor(17, 34, 51));
    first->setSeaFog(true);
    first->setSeaTextured(false);
    first->setSeaWave(77);
    first->setSeaWired(true);
    first->setTornado(false);
    first->setTornadoColor(QColor(200, 100, 50));
    first->setTornadoDrop(4321);
    first->setSeaFlow(true);
    first->setSound(false);
    first->saveSettings();
    const QStringList saved = state(*first);
    first.reset();

    const auto second = f.scene();
    QCOMPARE(state(*second), saved);
    QCOMPARE(second->rainColor().rgba(), QColor(254, 128, 7).rgba());
}

void TestSettings::deletedFileIsRecreatedFromScene()
{
    Fixture f;
    const auto scene = f.scene();
    scene->writeRunFlag("1F", true);
    QVERIFY(QFile::remove(f.ini()));
    scene->setSeaWave(42);
    scene->setRainColor(QColor(9, 8, 7));
    scene->writeRunFlag("1F", false);
    QSettings s(f.ini(), QSettings::IniFormat);
    QCOMPARE(s.allKeys().size(), 17);
    QCOMPARE(s.value("SeaWave").toInt(), 42);
    QCOMPARE(s.value("RainColor").value<QColor>(), QColor(9, 8, 7));
    QCOMPARE(s.value("1F").toBool(), false);
}

void TestSettings::settingsLocation_data()
{
    QTest::addColumn<bool>("besideWritable");
    QTest::addColumn<bool>("configWritable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("writable executable folder") << true << true << "beside";
    QTest::newRow("unwritable executable folder") << false << true << "config";
    QTest::newRow("both folders unwritable") << false << false << "none";
}

// A copy of this program, run twice as the test's user (tests/support/TestUser), reports
// where its scene keeps the settings; the second run must find the first run's flag in the file
// (though it no longer counts: the first run has ended).
void TestSettings::settingsLocation()
{
    QFETCH(bool, besideWritable);
    QFETCH(bool, configWritable);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), config = dir.filePath("config");
    const QString runtime = dir.filePath("runtime");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(config) && QDir().mkpath(runtime));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), bin + "/settings"));
    QVERIFY(giveAway(dir.path(), false) && giveAway(bin + "/settings", false));
    QVERIFY(giveAway(bin, besideWritable) && giveAway(config, configWritable));
    QVERIFY(giveAway(runtime, true));
    const QString file = expected == "beside" ? bin + "/Marivo.ini" : config + "/Marivo/Marivo.ini";

    const QString stored = expected == "none" ? "0" : "1";
    for (const QString& before : {QStringLiteral("0"), stored}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", config);
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_RUNTIME_DIR", runtime);
        child.setProcessEnvironment(env);
        const QStringList command = TestUser::command(bin + "/settings", {"--location"});
        child.start(command.first(), command.mid(1));
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList report =
            QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n');
        QCOMPARE(report.mid(0, 4), (QStringList{file, before, stored, "0"}));
    }
    QCOMPARE(QFile::exists(file), expected != "none");
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    };
    const QStringList besideFiles =
        expected == "beside" ? QStringList{"Marivo.ini", "settings"} : QStringList{"settings"};
    QCOMPARE(entries(bin), besideFiles);
    QCOMPARE(entries(config), expected == "config" ? QStringList{"Marivo"} : QStringList());
}

void TestSettings::runFlags()
{
    Fixture f;
    f.write("[General]\nSeaWave=2\n1F=true\n");
    const auto scene = f.scene();
    // Left true by a process that is gone: it does not count.
    QVERIFY(!scene->readRunFlag("1F"));
    {
        const RunFlagHolder saver(f.ini(), "1F");
        QVERIFY(scene->readRunFlag("1F"));
        QVERIFY(!scene->readRunFlag("3F"));
    }
    QVERIFY(!scene->readRunFlag("1F"));
    scene->writeRunFlag("3F", true);
    QVERIFY(scene->readRunFlag("3F"));
    {
        // Two holders: the flag counts until both let it go, whatever the file says.
        const RunFlagHolder other(f.ini(), "3F");
        scene->writeRunFlag("3F", false);
        QVERIFY(scene->readRunFlag("3F"));
    }
    QVERIFY(!scene->readRunFlag("3F"));
    scene->writeRunFlag("3F", true);
    // The file existed, so no settings were added to it.
    QSettings s(f.ini(), QSettings::IniFormat);
    QCOMPARE(s.allKeys().size(), 3);
    scene->saveSettings();
    QSettings t(f.ini(), QSettings::IniFormat);
    QCOMPARE(t.allKeys().size(), 18);
    QVERIFY(t.value("1F").toBool());
    QVERIFY(t.value("3F").toBool());
}

// One process toggles a run flag while another saves its settings, a few hundred times each.
void TestSettings::concurrentWriters()
{
    Fixture f;
    f.write("[General]\nSeaWave=4\n");
    QProcess flags, saver;
    const QString self = QCoreApplication::applicationFilePath();
    flags.start(self, {"--writer", f.path(), "flags"});
    saver.start(self, {"--writer", f.path(), "save"});
    QVERIFY(flags.waitForFinished(120000));
    QVERIFY(saver.waitForFinished(120000));
    QCOMPARE(flags.exitCode(), 0);
    QCOMPARE(saver.exitCode(), 0);
    QSettings s(f.ini(), QSettings::IniFormat);
    QCOMPARE(s.status(), QSettings::NoError);
    for (const QString& key : settingsKeys())
        QVERIFY2(s.contains(key), qPrintable(key));
    QCOMPARE(s.value("SeaWave").toInt(), 4);
    QVERIFY(s.contains("1F"));
    QCOMPARE(s.value("RainColor").value<QColor>().isValid(), false);
}

// The child of settingsLocation: the settings file its scene chose, the "1F" flag as found there,
// and the flag after writing it true and saving the settings.
static int runLocation()
{
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    QtSea scene;
    const bool before = QSettings(scene.settingsPath(), QSettings::IniFormat).value("1F").toBool();
    const bool counted = scene.readRunFlag("1F");
    scene.writeRunFlag("1F", true);
    scene.saveSettings();
    std::printf("%s\n%d\n%d\n%d\n", qPrintable(scene.settingsPath()), before,
                scene.readRunFlag("1F"), counted);
    return 0;
}

// The writer half of concurrentWriters, run as a second process of this test.
static int runWriter(const QString& dir, const QString& what)
{
    QtSea::setSettingsDirectory(dir);
    QtSea scene;
    for (int i = 0; i < 300; ++i) {
        if (what == QLatin1String("flags"))
            scene.writeRunFlag("1F", i % 2 == 0);
        else
            scene.saveSettings();
    }
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--location") == 0)
        return runLocation();
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
