#include "render/CSettingsTable.h"
#include "render/QtSea.h"
#include "settings/Marivo3F.h"
#include "settings/QtColorButton.h"
#include "tests/objects/objectview.h"
#include "tests/settings/colordialoganswer.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/WarningRecorder.h"
#include "tests/support/XDisplay.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Sound is not the point of most cases; without it no audio output is tried.
const QByteArray quiet = "[General]\nSound=false\n";
// Every setting given, with the colours and several switches away from their defaults.
const QByteArray mixed = "[General]\nBalloon=true\nBalloonColor=#102030\nBalloonTexture=false\n"
                         "Rain=false\nRainColor=#405060\nRainDrop=20000\nSeaColor=#708090\n"
                         "SeaFog=false\nSeaTextured=true\nSeaWave=10\nSeaWired=true\n"
                         "Tornado=false\nTornadoColor=#a0b0c0\nTornadoDrop=20000\nFlow=false\n"
                         "Sound=false\n";

// The settings keys, which are also the object names of the controls that edit them.
QStringList settingsKeys()
{
    QStringList keys;
    for (const CSetting& setting : CSettingsTable::all())
        keys << setting.key;
    return keys;
}

QString text(bool on)
{
    return on ? "1" : "0";
}

QString text(const QColor& color)
{
    return color.isValid() ? color.name() : QStringLiteral("invalid");
}

QString text(const CSetting& setting, const QVariant& value)
{
    switch (setting.type) {
    case CSetting::Bool:
        return text(value.toBool());
    case CSetting::Count:
        return QString::number(value.toInt());
    case CSetting::Colour:
        break;
    }
    return text(value.value<QColor>());
}

// The preview's value for a settings key, as text.
QString previewValue(const QtSea& s, const QString& key)
{
    const CSetting* setting = CSettingsTable::find(key);
    return setting ? text(*setting, setting->get(s)) : QStringLiteral("no such key");
}

QStringList previewState(const QtSea& s)
{
    QStringList values;
    for (const QString& key : settingsKeys())
        values << previewValue(s, key);
    return values;
}

// The file's value for a settings key, as text in the form previewValue gives.
QString fileValue(const QSettings& file, const QString& key)
{
    const CSetting* setting = CSettingsTable::find(key);
    return setting ? text(*setting, file.value(key)) : QStringLiteral("no such key");
}

QtSea* previewOf(const QDialog& d)
{
    return d.findChild<QtSea*>();
}

QGridLayout* settingsGrid(const QDialog& d)
{
    for (auto* box : d.findChildren<QGroupBox*>()) {
        if (!box->findChildren<QCheckBox*>().isEmpty())
            return qobject_cast<QGridLayout*>(box->layout());
    }
    return nullptr;
}

// The control of a settings key, or a label of the settings grid by its text.
QWidget* control(const QDialog& d, const QString& id)
{
    if (QWidget* w = d.findChild<QWidget*>(id))
        return w;
    for (auto* label : d.findChildren<QLabel*>()) {
        if (label->text() == id)
            return label;
    }
    return nullptr;
}

QString controlValue(QWidget* w)
{
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return text(box->isChecked());
    if (auto* slider = qobject_cast<QSlider*>(w))
        return QString::number(slider->value());
    if (auto* button = qobject_cast<QtColorButton*>(w))
        return text(button->color());
    return QStringLiteral("missing");
}

QStringList controlValues(const QDialog& d)
{
    QStringList values;
    for (const QString& key : settingsKeys())
        values << controlValue(control(d, key));
    return values;
}

// Clicks a check box on its indicator, where a user would.
void clickCheckBox(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// What a window manager sends when the user closes a window by its title bar.
bool sendCloseRequest(const QWidget& window)
{
    XDisplay x;
    if (!x.ok())
        return false;
    x.sendProtocolMessage(xcb_window_t(window.winId()), "WM_DELETE_WINDOW");
    return true;
}

// A settings file of its own and the dialog on it.
struct Fixture : SettingsFolder
{
    QByteArray bytes() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<Marivo3F> dialog() const
    {
        QtSea::setSettingsDirectory(path());
        return std::make_unique<Marivo3F>();
    }
};

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void controlsSitInTheirCells_data();
    void controlsSitInTheirCells();
    void sliderScales_data();
    void sliderScales();
    void controlsStartFromPreview_data();
    void controlsStartFromPreview();
    void controlChangesPreview_data();
    void controlChangesPreview();
    void okSavesEverySetting_data();
    void okSavesEverySetting();
    void closingWithoutOkWritesNothing_data();
    void closingWithoutOkWritesNothing();
    void runFlagFollowsDialogLife();
    void sizesAt96Dpi();
    void buttons();
    void balloonColourShowsInNextFrame();

private:
    std::unique_ptr<WarningRecorder> warnings;
};

void TestSettingsDialog::initTestCase()
{
    warnings = std::make_unique<WarningRecorder>();
}

void TestSettingsDialog::init()
{
    warnings->clear();
}

void TestSettingsDialog::controlsSitInTheirCells_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QRect>("cell"); // column, row, columns, rows
    QTest::newRow("label") << "Sea waves:" << QRect(0, 0, 1, 1);
    QTest::newRow("sea colour") << "SeaColor" << QRect(1, 0, 1, 1);
    QTest::newRow("sea waves") << "SeaWave" << QRect(2, 0, 3, 1);
    QTest::newRow("Wired") << "SeaWired" << QRect(1, 2, 1, 1);
    QTest::newRow("Textured") << "SeaTextured" << QRect(2, 2, 1, 1);
    QTest::newRow("Foggy") << "SeaFog" << QRect(3, 2, 1, 1);
    QTest::newRow("Flow") << "Flow" << QRect(4, 2, 1, 1);
    QTest::newRow("Balloon") << "Balloon" << QRect(0, 3, 1, 1);
    QTest::newRow("balloon colour") << "BalloonColor" << QRect(1, 3, 1, 1);
    QTest::newRow("Texture") << "BalloonTexture" << QRect(2, 3, 1, 1);
    QTest::newRow("Rain") << "Rain" << QRect(0, 4, 1, 1);
    QTest::newRow("rain colour") << "RainColor" << QRect(1, 4, 1, 1);
    QTest::newRow("rain drops") << "RainDrop" << QRect(2, 4, 3, 1);
    QTest::newRow("Tornado") << "Tornado" << QRect(0, 5, 1, 1);
    QTest::newRow("tornado colour") << "TornadoColor" << QRect(1, 5, 1, 1);
    QTest::newRow("tornado particles") << "TornadoDrop" << QRect(2, 5, 3, 1);
    QTest::newRow("Sound") << "Sound" << QRect(0, 6, 1, 1);
}

void TestSettingsDialog::controlsSitInTheirCells()
{
    QFETCH(QString, id);
    QFETCH(QRect, cell);
    Fixture f;
    f.write(quiet);
    const auto d = f.dialog();
    QGridLayout* grid = settingsGrid(*d);
    QVERIFY(grid);
    // Nothing but the seventeen controls, and nothing in row 1.
    QCOMPARE(grid->count(), 17);
    QWidget* w = control(*d, id);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), grid->parentWidget());
    if (const CSetting* setting = CSettingsTable::find(id)) {
        // The one control named after the key, of the kind that edits the setting's type.
        QCOMPARE(d->findChildren<QWidget*>(id).size(), 1);
        const char* kinds[] = {"QCheckBox", "QSlider", "QtColorButton"};
        QCOMPARE(w->metaObject()->className(), kinds[setting->type]);
    }
    int row, column, rows, columns;
    grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
    QCOMPARE(QRect(column, row, columns, rows), cell);
}

void TestSettingsDialog::sliderScales_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("tickInterval");
    QTest::newRow("sea waves") << "SeaWave" << 2 << 100 << 10 << 10;
    QTest::newRow("rain drops") << "RainDrop" << 1000 << 100000 << 10000 << 10000;
    QTest::newRow("tornado particles") << "TornadoDrop" << 1000 << 100000 << 10000 << 10000;
}

void TestSettingsDialog::sliderScales()
{
    QFETCH(QString, id);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, tickInterval);
    Fixture f;
    f.write(quiet);
    const auto d = f.dialog();
    auto* slider = qobject_cast<QSlider*>(control(*d, id));
    QVERIFY(slider);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), pageStep);
    QCOMPARE(slider->tickInterval(), tickInterval);
    QCOMPARE(slider->tickPosition(), QSlider::TicksBothSides);
}

// Values in the order of the settings keys.
void TestSettingsDialog::controlsStartFromPreview_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("controls");
    QTest::newRow("no file: defaults")
        << QByteArray()
        << QStringList{"1", "#ff0000", "1", "1", "#55007f", "20000", "#0000ff", "1",
                       "1", "10",      "0", "1", "#c0c0c0", "20000", "1",       "1"};
    QTest::newRow("every setting changed")
        << QByteArray("[General]\nBalloon=false\nBalloonColor=#102030\nBalloonTexture=false\n"
                      "Rain=false\nRainColor=#405060\nRainDrop=1000\nSeaColor=#708090\n"
                      "SeaFog=false\nSeaTextured=false\nSeaWave=2\nSeaWired=true\n"
                      "Tornado=false\nTornadoColor=#a0b0c0\nTornadoDrop=100000\nFlow=false\n"
                      "Sound=false\n")
        << QStringList{"0", "#102030", "0", "0", "#405060", "1000",   "#708090", "0",
                       "0", "2",       "1", "0", "#a0b0c0", "100000", "0",       "0"};
    const QStringList sparse = {"0", "invalid", "0", "0", "invalid", "?", "invalid", "0",
                                "0", "?",       "0", "0", "invalid", "?", "0",       "0"};
    QStringList above = sparse;
    above[5] = "100000";
    above[9] = "100";
    above[13] = "100000";
    QTest::newRow("counts above the sliders")
        << QByteArray("[General]\nSeaWave=500\nRainDrop=200000\nTornadoDrop=100001\n") << above;
    QStringList below = sparse;
    below[5] = "1000";
    below[9] = "2";
    below[13] = "1000";
    QTest::newRow("counts below the sliders")
        << QByteArray("[General]\nSeaWave=1\nRainDrop=5\nTornadoDrop=0\n") << below;
}

void TestSettingsDialog::controlsStartFromPreview()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, controls);
    Fixture f;
    if (!file.isEmpty())
        f.write(file);
    // The same file read by a scene of its own: building the dialog must not change the preview.
    const QStringList loaded = previewState(*f.scene());
    const auto d = f.dialog();
    QCOMPARE(controlValues(*d), controls);
    QCOMPARE(previewState(*previewOf(*d)), loaded);
}

void TestSettingsDialog::controlChangesPreview_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("sliderKey");
    QTest::addColumn<QString>("expected");
    for (const char* key : {"Balloon", "BalloonTexture", "Rain", "SeaFog", "SeaTextured",
                            "SeaWired", "Tornado", "Flow", "Sound"})
        QTest::newRow(key) << QString(key) << 0 << QString("the other state");
    QTest::newRow("SeaWave") << "SeaWave" << int(Qt::Key_End) << "100";
    QTest::newRow("RainDrop") << "RainDrop" << int(Qt::Key_Home) << "1000";
    QTest::newRow("TornadoDrop") << "TornadoDrop" << int(Qt::Key_PageUp) << "30000";
    QTest::newRow("BalloonColor") << "BalloonColor" << 0 << "#ff8000";
    QTest::newRow("RainColor") << "RainColor" << 0 << "#00ff80";
    QTest::newRow("SeaColor") << "SeaColor" << 0 << "#8000ff";
    QTest::newRow("TornadoColor") << "TornadoColor" << 0 << "#123456";
}

// The control of one key is worked as a user would; that key alone changes in the preview.
void TestSettingsDialog::controlChangesPreview()
{
    QFETCH(QString, key);
    QFETCH(int, sliderKey);
    QFETCH(QString, expected);
    Fixture f;
    f.write(mixed);
    const auto d = f.dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QtSea* preview = previewOf(*d);
    QStringList want = previewState(*preview);
    const int index = settingsKeys().indexOf(key);
    QWidget* w = control(*d, key);
    QVERIFY(w);

    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        expected = want[index] == "1" ? "0" : "1";
        clickCheckBox(box);
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
        QTest::keyClick(slider, Qt::Key(sliderKey));
    } else if (auto* button = qobject_cast<QtColorButton*>(w)) {
        ColorDialogAnswer user(true, QColor(expected));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(user.opened, 1);
    }
    want[index] = expected;
    QCOMPARE(previewState(*preview), want);
}

void TestSettingsDialog::okSavesEverySetting_data()
{
    QTest::addColumn<bool>("moveSlider");
    QTest::addColumn<int>("savedWaves");
    QTest::newRow("nothing touched") << false << 500;
    QTest::newRow("wave slider moved") << true << 2;
}

// The file holds only a few keys and an out-of-range wave count; OK writes all sixteen from the
// preview, which keeps the stored count until the slider moves.
void TestSettingsDialog::okSavesEverySetting()
{
    QFETCH(bool, moveSlider);
    QFETCH(int, savedWaves);
    Fixture f;
    f.write("[General]\nSeaWave=500\nRainDrop=5\nTornado=true\nSound=false\n");
    const auto d = f.dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    if (moveSlider)
        QTest::keyClick(control(*d, "SeaWave"), Qt::Key_Home);
    auto* buttons = d->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));

    const QSettings file(f.ini(), QSettings::IniFormat);
    QCOMPARE(file.allKeys().size(), 17);
    const QtSea& preview = *previewOf(*d);
    for (const QString& key : settingsKeys())
        QCOMPARE(fileValue(file, key) + " " + key, previewValue(preview, key) + " " + key);
    QCOMPARE(file.value("SeaWave").toInt(), savedWaves);
    QCOMPARE(file.value("RainDrop").toInt(), 5);
    QCOMPARE(file.value("Tornado").toBool(), true);
}

void TestSettingsDialog::closingWithoutOkWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window manager close") << "close";
}

void TestSettingsDialog::closingWithoutOkWritesNothing()
{
    QFETCH(QString, how);
    if (how == "close" && QGuiApplication::platformName() != "xcb")
        QSKIP("a close request from outside needs the X server");
    Fixture f;
    f.write(mixed);
    const auto d = f.dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    auto* wired = qobject_cast<QCheckBox*>(control(*d, "SeaWired"));
    QWidget* waves = control(*d, "SeaWave");
    QVERIFY(wired && waves);
    clickCheckBox(wired);
    QTest::keyClick(waves, Qt::Key_End);
    QCOMPARE(previewOf(*d)->seaWave(), 100);
    const QByteArray before = f.bytes();

    if (how == "cancel")
        QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(d.get(), Qt::Key_Escape);
    else
        QVERIFY(sendCloseRequest(*d));
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(f.bytes(), before);
    QCOMPARE(QSettings(f.ini(), QSettings::IniFormat).value("SeaWave").toInt(), 10);
}

void TestSettingsDialog::runFlagFollowsDialogLife()
{
    Fixture f;
    f.write(quiet);
    auto flag = [&] { return QSettings(f.ini(), QSettings::IniFormat).value("3F"); };
    auto d = f.dialog();
    QCOMPARE(flag(), QVariant(true));
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(flag().toBool(), true);
    d.reset();
    QCOMPARE(flag(), QVariant(false));
}

void TestSettingsDialog::sizesAt96Dpi()
{
    Fixture f;
    f.write(quiet);
    const auto d = f.dialog();
    QCOMPARE(d->logicalDpiY(), 96);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QCOMPARE(d->windowTitle(), QString("Settings"));
    QCOMPARE(d->minimumSize(), d->size());
    QCOMPARE(d->maximumSize(), d->size());

    QtSea* preview = previewOf(*d);
    QCOMPARE(preview->height(), 211);
    auto* about = qobject_cast<QGridLayout*>(preview->layout());
    QVERIFY(about);
    QCOMPARE(about->count(), 5);
    const int pixelSizes[] = {24, 19, 13, 13, 13};
    for (int row = 0; row < 5; ++row) {
        auto* label = qobject_cast<QLabel*>(about->itemAtPosition(row, 0)->widget());
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), preview);
        QCOMPARE(label->font().pixelSize(), pixelSizes[row]);
        QCOMPARE(label->font().bold(), row == 0);
        QCOMPARE(label->font().family() == "Times new roman", row < 2);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(!label->autoFillBackground());
        QVERIFY(!label->text().isEmpty());
        QVERIFY(!label->text().contains('@'));
        // Whole, inside the preview and centred in it.
        QVERIFY(preview->rect().contains(label->geometry()));
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(label->height() >= label->sizeHint().height());
        QVERIFY(qAbs(label->geometry().center().x() - preview->rect().center().x()) <= 1);
    }
    QCOMPARE(qobject_cast<QLabel*>(about->itemAtPosition(0, 0)->widget())->text(),
             QString("Marivo"));
    auto* research = qobject_cast<QLabel*>(about->itemAtPosition(3, 0)->widget());
    QCOMPARE(research->text().count('\n'), 1);
    QCOMPARE(research->alignment(), Qt::AlignCenter);

    // The dialog was sized before the about panel existed: a fifth wider than its layout
    // needed without it, and exactly as high.
    for (auto* label : preview->findChildren<QLabel*>())
        label->hide();
    QTRY_COMPARE(d->width(), d->sizeHint().width() * 12 / 10);
    QCOMPARE(d->height(), d->sizeHint().height());
}

void TestSettingsDialog::buttons()
{
    Fixture f;
    f.write(quiet);
    const auto d = f.dialog();
    auto* box = d->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->buttons().size(), 2);
    auto image = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
    QStyle* style = QApplication::style();
    QCOMPARE(image(box->button(QDialogButtonBox::Ok)->icon()),
             image(style->standardIcon(QStyle::SP_DialogOkButton)));
    QCOMPARE(image(box->button(QDialogButtonBox::Cancel)->icon()),
             image(style->standardIcon(QStyle::SP_DialogCancelButton)));
}

// The balloon's colour changes between frames, when the preview's context need not be current;
// its texture must follow in the next frame without any GL complaint.
void TestSettingsDialog::balloonColourShowsInNextFrame()
{
    Fixture f;
    // The sphere's material is the colour the sea left behind; a white sea keeps the balloon's
    // own colour and is neither red nor green itself.
    f.write("[General]\nBalloon=true\nBalloonColor=#ff0000\nBalloonTexture=false\n"
            "SeaColor=#ffffff\nSeaWave=2\nSound=false\n");
    const auto d = f.dialog();
    QtSea* preview = previewOf(*d);
    int frames = 0;
    QImage last;
    connect(preview, &QtWidgetGL::drawEvent, this, [&] {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        QImage image(viewport[2], viewport[3], QImage::Format_RGBA8888);
        glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        last = image.mirrored();
        ++frames;
    });
    auto spot = [&](ObjectFrames::Channel channel) {
        return ObjectFrames::findSpot(last, channel).count;
    };
    d->show();
    // The balloon flies a circle that takes it partly out of view; wait until it is well in it.
    QTRY_VERIFY_WITH_TIMEOUT(spot(ObjectFrames::Red) > 100, 30000);
    QCOMPARE(spot(ObjectFrames::Green), 0);

    // Between frames no context need be current: the worst case for a texture change.
    preview->doneCurrent();
    // As the colour button announces an accepted colour dialog.
    emit qobject_cast<QtColorButton*>(control(*d, "BalloonColor"))->colorChange(Qt::green);
    QCOMPARE(preview->balloonColor(), QColor(Qt::green));
    const int seen = frames;
    QTRY_VERIFY(frames > seen);
    QVERIFY(spot(ObjectFrames::Green) > 50);
    QCOMPARE(spot(ObjectFrames::Red), 0);
    QVERIFY2(warnings->messages().isEmpty(), qPrintable(warnings->messages().join('\n')));
}

int main(int argc, char** argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Marivo");
    TestSettingsDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsdialog.moc"
