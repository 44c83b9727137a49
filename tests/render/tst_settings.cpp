#include "render/settingsfile/CSettingsTable.h"
#include "render/view/QtSea.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/SettingsText.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <algorithm>

using SettingsText::absentText;
using SettingsText::defaultText;
using SettingsText::keyed;
using SettingsText::sceneState;
using TestSupport::dataFile;
using TestSupport::fileBytes;

// The scene and its settings: what a file gives the scene (through the settings table, onto the
// scene's own accessors), what the scene leaves when it saves, and the README's table. The file
// itself (where it lives, hostile contents, run flags) is tested without a scene in
// tst_settingsfile.
namespace {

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
        QString::fromUtf8(fileBytes(MARIVO_SOURCE_DIR "/README.md")).split('\n');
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

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void fileToScene_data();
    void fileToScene();
    void readmeTableFollowsSettings();
    void defaultsWithoutFile();
    void roundTrip();
    void flagWritesTheScenesSettings();
};

// A file is read into the scene: each setting onto its own accessor, counts limited by the
// scene; saving on top of a hand-edited file leaves what the program always left.
void TestSettings::fileToScene_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected"); // the settings the scene shows other than absent
    QTest::addColumn<QString>("saved");
    QTest::newRow("every key changed")
        << "every-key-changed.ini"
        << QStringList{"BalloonColor=#010203", "RainColor=#fe8007", "RainDrop=1234",
                       "SeaColor=#112233",     "SeaWave=77",        "SeaWired=1",
                       "TornadoColor=#c86432", "TornadoDrop=4321"}
        << "every-key-changed.ini";
    QTest::newRow("hex colours") << "hand-hex-colours.ini"
                                 << QStringList{"Balloon=1",         "BalloonColor=#00ff00",
                                                "RainColor=#00ff00", "SeaColor=#ff8000",
                                                "SeaWave=7",         "TornadoColor=#112233"}
                                 << "hand-hex-colours.saved.ini";
    QTest::newRow("colour names, spaces")
        << "hand-colour-names.ini"
        << QStringList{"BalloonColor=#008000", "Rain=1",           "RainColor=#87ceeb",
                       "RainDrop=1500",        "SeaColor=#000080", "SeaWave=12"}
        << "hand-colour-names.saved.ini";
    QTest::newRow("negative and huge counts")
        << "hand-extreme-counts.ini"
        << QStringList{"SeaWave=1000", "Tornado=1", "TornadoDrop=1000000"}
        << "hand-extreme-counts.saved.ini";
    QTest::newRow("garbage counts and flags")
        << "hand-garbage-counts.ini" << QStringList{"Balloon=1"} << "hand-garbage-counts.saved.ini";
    QTest::newRow("missing keys, a run flag")
        << "hand-missing-keys.ini" << QStringList{"SeaWave=5", "Tornado=1"}
        << "hand-missing-keys.saved.ini";
    QTest::newRow("no section") << "hand-no-section.ini"
                                << QStringList{"Rain=1", "RainColor=#123456", "SeaWave=3"}
                                << "hand-no-section.saved.ini";
}

void TestSettings::fileToScene()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, saved);
    SettingsFolder f;
    QVERIFY(f.write(fileBytes(dataFile(file))));
    const auto scene = f.scene();
    QCOMPARE(sceneState(*scene), keyed(expected, absentText));
    scene->saveSettings();
    const QByteArray want = fileBytes(dataFile(saved));
    QVERIFY(!want.isEmpty());
    QCOMPARE(fileBytes(f.ini()), want);
}

// The README's settings table names every setting in the table's order, with the range the
// dialog offers (for a choice: every word it understands) and the default.
void TestSettings::readmeTableFollowsSettings()
{
    QStringList table;
    QStringList readme = readmeSettings();
    for (const CSetting& setting : CSettingsTable::all()) {
        QString range, byDefault;
        switch (setting.kind) {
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
        case CSetting::Names:
            range = "a tick per screen";
            byDefault = "none: every screen";
            break;
        case CSetting::Choice: {
            range = setting.choices.join(" / ");
            byDefault = setting.byDefault.toString();
            // The README gives each word with the dialog's name for it.
            const int row = int(table.size());
            const QStringList cells = readme.value(row).split(" | ");
            const bool named =
                cells.size() == 3 &&
                std::all_of(setting.choices.begin(), setting.choices.end(),
                            [&](const QString& word) { return cells[1].contains(word + " ("); });
            if (named)
                readme[row] = QStringList{cells[0], range, cells[2]}.join(" | ");
            break;
        }
        }
        table << QStringList{setting.key, range, byDefault}.join(" | ");
    }
    QCOMPARE(readme, table);
}

// Without a file the scene shows every default and writes nothing.
void TestSettings::defaultsWithoutFile()
{
    SettingsFolder f;
    const auto scene = f.scene();
    QCOMPARE(sceneState(*scene), keyed({}, defaultText));
    QVERIFY(!scene->readRunFlag("1F"));
    QVERIFY(!QFile::exists(f.ini()));
}

// What the scene is given survives saving and a new scene.
void TestSettings::roundTrip()
{
    SettingsFolder f;
    QVERIFY(f.write("[General]\nSeaWave=3\n"));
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
    const QStringList saved = sceneState(*first);
    QCOMPARE(saved, keyed({"Balloon=1", "BalloonColor=#010203", "BalloonTexture=1", "Rain=1",
                           "RainColor=#fe8007", "RainDrop=1234", "SeaColor=#112233", "SeaFog=1",
                           "SeaWave=77", "SeaWired=1", "TornadoColor=#c86432", "TornadoDrop=4321",
                           "Flow=1"},
                          absentText));
    first.reset();

    const auto second = f.scene();
    QCOMPARE(sceneState(*second), saved);
    // Colours come back whole, alpha included.
    QCOMPARE(second->rainColor().rgba(), QColor(254, 128, 7).rgba());
}

// A run flag written without a file writes the scene's settings as it has them; the scene's
// flags go with it.
void TestSettings::flagWritesTheScenesSettings()
{
    SettingsFolder f;
    auto scene = f.scene();
    scene->setSeaWave(42);
    scene->setRainColor(QColor(9, 8, 7));
    scene->writeRunFlag("1F", true);
    QVERIFY(scene->readRunFlag("1F"));
    const QSettings s(f.ini(), QSettings::IniFormat);
    QCOMPARE(TestSupport::keysIn(f.ini()), TestSupport::sorted(SettingsLiterals::keys() << "1F"));
    QCOMPARE(s.value("SeaWave").toInt(), 42);
    QCOMPARE(s.value("RainColor").value<QColor>(), QColor(9, 8, 7));
    scene.reset();
    QVERIFY(!f.scene()->readRunFlag("1F"));
}

QTEST_MAIN(TestSettings)

#include "tst_settings.moc"
