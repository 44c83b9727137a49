#include "render/view/QtSea.h"
#include "settings/Marivo3F.h"
#include "settings/QtColorButton.h"
#include "tests/settings/colordialoganswer.h"
#include "tests/support/ObjectView.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/SettingsText.h"
#include "tests/support/WarningRecorder.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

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

#include <algorithm>
#include <memory>

using SettingsText::absentText;
using SettingsText::defaultText;
using SettingsText::keyed;
using SettingsText::sceneState;
using SettingsText::text;

namespace {

// Sound is not the point of most cases; without it no audio output is tried.
const QByteArray quiet = "[General]\nSound=false\n";
// Every setting given, with the colours and several switches away from their defaults.
const QByteArray mixed = "[General]\nBalloon=true\nBalloonColor=#102030\nBalloonTexture=false\n"
                         "Rain=false\nRainColor=#405060\nRainDrop=20000\nSeaColor=#708090\n"
                         "SeaFog=false\nSeaTextured=true\nSeaWave=10\nSeaWired=true\n"
                         "Tornado=false\nTornadoColor=#a0b0c0\nTornadoDrop=20000\nFlow=false\n"
                         "Sound=false\n";

// The kind of control that edits a setting, after the kind of its value.
const char* kind(const QString& key)
{
    switch (SettingsLiterals::byDefault(key).userType()) {
    case QMetaType::Bool:
        return "QCheckBox";
    case QMetaType::Int:
        return "QSlider";
    case QMetaType::QColor:
        return "QtColorButton";
    }
    return "no such setting";
}

QtSea* previewOf(const QDialog& d)
{
    return d.findChild<QtSea*>();
}

// The group of the settings' controls (the other one holds the preview).
QGroupBox* settingsBox(const QDialog& d)
{
    for (auto* box : d.findChildren<QGroupBox*>()) {
        if (!box->findChildren<QCheckBox*>().isEmpty())
            return box;
    }
    return nullptr;
}

// The control of a settings key: it carries the key as its object name.
QWidget* control(const QDialog& d, const QString& key)
{
    return d.findChild<QWidget*>(key);
}

QString controlValue(QWidget* w)
{
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? "1" : "0";
    if (auto* slider = qobject_cast<QSlider*>(w))
        return QString::number(slider->value());
    if (auto* button = qobject_cast<QtColorButton*>(w))
        return button->color().isValid() ? button->color().name() : QStringLiteral("invalid");
    return QStringLiteral("missing");
}

// What every control shows, "Key=text" in the order of the keys.
QStringList controlValues(const QDialog& d)
{
    QStringList values;
    for (const QString& key : SettingsLiterals::keys())
        values << key + '=' + controlValue(control(d, key));
    return values;
}

// The widgets laid out in the settings group.
QList<QWidget*> groupWidgets(const QGroupBox& box)
{
    return box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The text a widget shows itself: a label's or a check box's.
QString ownText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return box->text();
    return QString();
}

// The words a user reads for a control: a check box's own text, otherwise the nearest text to
// its left on its line of the group.
QString labelOf(const QWidget* w)
{
    if (qobject_cast<const QCheckBox*>(w))
        return ownText(w);
    const QWidget* nearest = nullptr;
    const int middle = w->geometry().center().y();
    for (const QWidget* other : groupWidgets(*qobject_cast<QGroupBox*>(w->parentWidget()))) {
        const QRect g = other->geometry();
        if (ownText(other).isEmpty() || !other->isVisible() || g.top() > middle ||
            g.bottom() < middle || g.right() >= w->x())
            continue;
        if (!nearest || g.x() > nearest->x())
            nearest = other;
    }
    return nearest ? ownText(nearest) : QString();
}

// The widgets as a user reads them: lines from top to bottom (a widget whose middle lies below
// the first of the line starts the next), each from left to right.
QList<QList<QWidget*>> linesOf(QList<QWidget*> widgets)
{
    std::sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().center().y() < b->geometry().center().y();
    });
    QList<QList<QWidget*>> lines;
    for (QWidget* w : widgets) {
        if (lines.isEmpty() ||
            w->geometry().center().y() > lines.last().first()->geometry().bottom())
            lines.append(QList<QWidget*>());
        lines.last().append(w);
    }
    for (QList<QWidget*>& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    }
    return lines;
}

// The object names of the widgets in reading order.
QStringList readingOrder(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QList<QWidget*>& line : linesOf(widgets)) {
        for (const QWidget* w : line)
            names << w->objectName();
    }
    return names;
}

// The object names of the given widgets in the order Tab visits them, starting from the dialog.
QStringList tabOrder(const QDialog& d, const QList<QWidget*>& among)
{
    QStringList names;
    for (QWidget* w = d.nextInFocusChain(); w && w != &d; w = w->nextInFocusChain()) {
        if (among.contains(w))
            names << w->objectName();
    }
    return names;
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
    std::unique_ptr<Marivo3F> dialog() const
    {
        QtSea::setSettingsDirectory(path());
        return std::make_unique<Marivo3F>();
    }
    // The dialog on screen, laid out as the user sees it; null if it never shows.
    std::unique_ptr<Marivo3F> shownDialog() const
    {
        auto d = dialog();
        d->show();
        return QTest::qWaitForWindowExposed(d.get()) ? std::move(d) : nullptr;
    }
};

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyControlIsLabelled_data();
    void everyControlIsLabelled();
    void groupHoldsTheControlsSideBySide();
    void linesAsAUserReadsThem();
    void tabFollowsReadingOrder();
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

// The words next to each control, keyed by setting: a check box's own text, for a colour button
// or a slider the text that starts its line.
void TestSettingsDialog::everyControlIsLabelled_data()
{
    QTest::addColumn<QString>("label");
    QStringList given;
    auto row = [&](const char* key, const char* label) {
        given << key;
        QTest::addRow("%s", key) << QString(label);
    };
    row("Balloon", "Balloon");
    row("BalloonColor", "Balloon");
    row("BalloonTexture", "Texture");
    row("Rain", "Rain");
    row("RainColor", "Rain");
    row("RainDrop", "Rain");
    row("SeaColor", "Sea waves:");
    row("SeaFog", "Foggy");
    row("SeaTextured", "Textured");
    row("SeaWave", "Sea waves:");
    row("SeaWired", "Wired");
    row("Tornado", "Tornado");
    row("TornadoColor", "Tornado");
    row("TornadoDrop", "Tornado");
    row("Flow", "Flow");
    row("Sound", "Sound");
    // A setting left out above fails for want of a label.
    for (const QString& key : SettingsLiterals::keys()) {
        if (!given.contains(key))
            QTest::addRow("%s", qPrintable(key)) << QString();
    }
}

// One control per setting, of the kind that edits its value, shown whole inside the settings
// group, with its words beside it.
void TestSettingsDialog::everyControlIsLabelled()
{
    QFETCH(QString, label);
    const QString key = QString::fromLatin1(QTest::currentDataTag());
    Fixture f;
    QVERIFY(f.write(quiet));
    const auto d = f.shownDialog();
    QVERIFY(d);
    const QList<QWidget*> named = d->findChildren<QWidget*>(key);
    QCOMPARE(named.size(), 1);
    QWidget* w = named.first();
    QCOMPARE(w->metaObject()->className(), kind(key));
    QCOMPARE(w->parentWidget(), settingsBox(*d));
    QVERIFY(w->isVisible());
    QVERIFY(w->width() >= w->sizeHint().width());
    QVERIFY(w->height() >= w->sizeHint().height());
    QVERIFY2(!label.isEmpty(), "no label given for this setting");
    QCOMPARE(labelOf(w), label);
}

// The group holds the controls of the settings and the labels of some, all inside it and none
// over another; colour buttons stand in one column and the sliders share one span.
void TestSettingsDialog::groupHoldsTheControlsSideBySide()
{
    Fixture f;
    QVERIFY(f.write(quiet));
    const auto d = f.shownDialog();
    QVERIFY(d);
    QGroupBox* box = settingsBox(*d);
    QVERIFY(box);
    const QList<QWidget*> widgets = groupWidgets(*box);
    QStringList controls, labels;
    QSet<int> buttonColumns;
    QSet<QPair<int, int>> sliderSpans;
    for (QWidget* w : widgets) {
        const QString name = w->objectName() + ownText(w);
        QVERIFY2(w->isVisible(), qPrintable(name));
        QVERIFY2(box->contentsRect().contains(w->geometry()), qPrintable(name));
        for (QWidget* other : widgets) {
            QVERIFY2(other == w || !other->geometry().intersects(w->geometry()),
                     qPrintable(name + " over " + other->objectName() + ownText(other)));
        }
        if (qobject_cast<QLabel*>(w))
            continue;
        controls << w->objectName();
        labels << labelOf(w);
        if (qobject_cast<QtColorButton*>(w))
            buttonColumns << w->x();
        if (qobject_cast<QSlider*>(w))
            sliderSpans << qMakePair(w->x(), w->geometry().right());
    }
    QStringList keys = SettingsLiterals::keys();
    keys.sort();
    controls.sort();
    QCOMPARE(controls, keys);
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w))
            QVERIFY2(labels.contains(label->text()), qPrintable(label->text() + " labels nothing"));
    }
    QCOMPARE(buttonColumns.size(), 1);
    QCOMPARE(sliderSpans.size(), 1);
}

// The settings group read line by line (labels by their words, controls by their settings): the
// sea first, its switches below it under the colour, then the balloon, rain, tornado and sound,
// those lines starting in one column.
void TestSettingsDialog::linesAsAUserReadsThem()
{
    Fixture f;
    QVERIFY(f.write(quiet));
    const auto d = f.shownDialog();
    QVERIFY(d);
    QGroupBox* box = settingsBox(*d);
    QVERIFY(box);
    QStringList lines;
    QList<int> starts;
    for (const QList<QWidget*>& line : linesOf(groupWidgets(*box))) {
        QStringList names;
        for (const QWidget* w : line)
            names << (qobject_cast<const QLabel*>(w) ? ownText(w) : w->objectName());
        lines << names.join(' ');
        starts << line.first()->x();
    }
    QCOMPARE(lines, (QStringList{"Sea waves: SeaColor SeaWave", "SeaWired SeaTextured SeaFog Flow",
                                 "Balloon BalloonColor BalloonTexture", "Rain RainColor RainDrop",
                                 "Tornado TornadoColor TornadoDrop", "Sound"}));
    const int column = starts.value(0);
    const QWidget* seaColor = box->findChild<QWidget*>("SeaColor");
    QVERIFY(seaColor);
    QCOMPARE(starts, (QList<int>{column, seaColor->x(), column, column, column, column}));
}

// Tab reaches every control, in the order a user reads them.
void TestSettingsDialog::tabFollowsReadingOrder()
{
    Fixture f;
    QVERIFY(f.write(quiet));
    const auto d = f.shownDialog();
    QVERIFY(d);
    QGroupBox* box = settingsBox(*d);
    QVERIFY(box);
    QList<QWidget*> controls;
    for (QWidget* w : groupWidgets(*box)) {
        if (!qobject_cast<QLabel*>(w))
            controls << w;
    }
    QCOMPARE(controls.size(), SettingsLiterals::all().size());
    for (QWidget* w : controls)
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
    QCOMPARE(tabOrder(*d, controls), readingOrder(controls));
}

void TestSettingsDialog::sliderScales_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("tickInterval");
    QTest::newRow("SeaWave") << 2 << 100 << 10 << 10;
    QTest::newRow("RainDrop") << 1000 << 100000 << 10000 << 10000;
    QTest::newRow("TornadoDrop") << 1000 << 100000 << 10000 << 10000;
}

void TestSettingsDialog::sliderScales()
{
    const QString id = QString::fromLatin1(QTest::currentDataTag());
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, tickInterval);
    Fixture f;
    QVERIFY(f.write(quiet));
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

void TestSettingsDialog::controlsStartFromPreview_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("controls");
    QTest::newRow("no file: defaults") << QByteArray() << keyed({}, defaultText);

    // Every switch the other way round from its default, the colours and counts as given.
    const QStringList given = {"BalloonColor=#102030", "RainColor=#405060", "RainDrop=1000",
                               "SeaColor=#708090",     "SeaWave=2",         "TornadoColor=#a0b0c0",
                               "TornadoDrop=100000"};
    QByteArray file = "[General]\n";
    QStringList changed;
    for (const SettingsLiterals::Setting& setting : SettingsLiterals::all()) {
        const QString key = setting.key;
        QString stored =
            given.filter(QRegularExpression('^' + key + '=')).value(0).mid(key.size() + 1);
        if (setting.byDefault.userType() == QMetaType::Bool)
            stored = setting.byDefault.toBool() ? "false" : "true";
        file += (key + '=' + stored + '\n').toUtf8();
        changed << key + '=' +
                       (stored.isEmpty() ? QStringLiteral("no value given") : text(key, stored));
    }
    QTest::newRow("every setting changed") << file << changed;

    // A key the file lacks reads as false or black; a slider keeps its count within its range.
    QTest::newRow("counts above the sliders")
        << QByteArray("[General]\nSeaWave=500\nRainDrop=200000\nTornadoDrop=100001\n")
        << keyed({"SeaWave=100", "RainDrop=100000", "TornadoDrop=100000"}, absentText);
    QTest::newRow("counts below the sliders")
        << QByteArray("[General]\nSeaWave=1\nRainDrop=5\nTornadoDrop=0\n")
        << keyed({"SeaWave=2", "RainDrop=1000", "TornadoDrop=1000"}, absentText);
}

void TestSettingsDialog::controlsStartFromPreview()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, controls);
    Fixture f;
    if (!file.isEmpty())
        QVERIFY(f.write(file));
    // The same file read by a scene of its own: building the dialog must not change the preview.
    const QStringList loaded = sceneState(*f.scene());
    const auto d = f.dialog();
    QCOMPARE(controlValues(*d), controls);
    QCOMPARE(sceneState(*previewOf(*d)), loaded);
}

void TestSettingsDialog::controlChangesPreview_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("sliderKey");
    QTest::addColumn<QString>("expected");
    for (const SettingsLiterals::Setting& setting : SettingsLiterals::all()) {
        if (setting.byDefault.userType() == QMetaType::Bool)
            QTest::addRow("%s", setting.key)
                << QString(setting.key) << 0 << QString("the other state");
    }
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
    QVERIFY(f.write(mixed));
    const auto d = f.dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QtSea* preview = previewOf(*d);
    QStringList want = sceneState(*preview);
    const int index = SettingsLiterals::keys().indexOf(key);
    QWidget* w = control(*d, key);
    QVERIFY(w);

    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        expected = want[index] == key + "=1" ? "0" : "1";
        clickCheckBox(box);
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
        QTest::keyClick(slider, Qt::Key(sliderKey));
    } else if (auto* button = qobject_cast<QtColorButton*>(w)) {
        ColorDialogAnswer user(true, QColor(expected));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(user.opened, 1);
    }
    want[index] = key + '=' + expected;
    QCOMPARE(sceneState(*preview), want);
}

void TestSettingsDialog::okSavesEverySetting_data()
{
    QTest::addColumn<bool>("moveSlider");
    QTest::addColumn<int>("savedWaves");
    QTest::newRow("nothing touched") << false << 500;
    QTest::newRow("wave slider moved") << true << 2;
}

// The file holds only a few keys and an out-of-range wave count; OK writes every setting from the
// preview, which keeps the stored count until the slider moves.
void TestSettingsDialog::okSavesEverySetting()
{
    QFETCH(bool, moveSlider);
    QFETCH(int, savedWaves);
    Fixture f;
    QVERIFY(f.write("[General]\nSeaWave=500\nRainDrop=5\nTornado=true\nSound=false\n"));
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
    QCOMPARE(TestSupport::keysIn(f.ini()), TestSupport::sorted(SettingsLiterals::keys() << "3F"));
    QStringList saved;
    for (const QString& key : SettingsLiterals::keys())
        saved << key + '=' + text(key, file.value(key));
    QCOMPARE(saved, sceneState(*previewOf(*d)));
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
    QVERIFY(f.write(mixed));
    const auto d = f.dialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    auto* wired = qobject_cast<QCheckBox*>(control(*d, "SeaWired"));
    QWidget* waves = control(*d, "SeaWave");
    QVERIFY(wired && waves);
    clickCheckBox(wired);
    QTest::keyClick(waves, Qt::Key_End);
    QCOMPARE(previewOf(*d)->seaWave(), 100);
    const QByteArray before = TestSupport::fileBytes(f.ini());

    if (how == "cancel")
        QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(d.get(), Qt::Key_Escape);
    else
        QVERIFY(sendCloseRequest(*d));
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(TestSupport::fileBytes(f.ini()), before);
    QCOMPARE(QSettings(f.ini(), QSettings::IniFormat).value("SeaWave").toInt(), 10);
}

void TestSettingsDialog::runFlagFollowsDialogLife()
{
    Fixture f;
    QVERIFY(f.write(quiet));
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
    QVERIFY(f.write(quiet));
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
    QVERIFY(f.write(quiet));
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
    QVERIFY(f.write("[General]\nBalloon=true\nBalloonColor=#ff0000\nBalloonTexture=false\n"
                    "SeaColor=#ffffff\nSeaWave=2\nSound=false\n"));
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
