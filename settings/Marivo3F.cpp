/*
 * Puts the settings dialog together and joins its controls to the preview. SettingsGrid asks
 * CSettingsTable what kind of control a key needs, makes it, names it after the key and connects
 * it to a slot of the dialog. From then on a change runs from control to slot to preview setter,
 * with no copy kept in the dialog. The saver's controls have no slot: slotOk() collects them by
 * name through saverValues() and hands their values to the preview to save. The preview has to
 * exist before the boxes, as they read their starting values through it.
 */
#include "settings/Marivo3F.h"

#include "render/settingsfile/CSettingsTable.h"
#include "render/view/CRunFlag.h"
#include "render/view/CSceneSettings.h"
#include "render/view/QtSea.h"
#include "settings/QtColorButton.h"
#include "settings/QtScreenList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

#include <algorithm>

namespace {

// The words a user reads for a choice's word in the file.
QString choiceText(const QString& word)
{
    if (word == QLatin1String("run"))
        return QObject::tr("Keep running");
    if (word == QLatin1String("still"))
        return QObject::tr("Stand still");
    if (word == QLatin1String("black"))
        return QObject::tr("Black");
    // A word without a text of its own is shown as it stands in the file.
    return word;
}

// The controls of the settings, each named after its key, of the kind and scale its setting
// declares and started from the preview's value, or for a setting of the saver from the file's.
// Every control gets its value before it is connected, so building the dialog never writes into
// the preview; a slider clamps a stored count silently and the preview keeps it. The saver's
// controls change nothing until OK, which reads them (saverValues).
class SettingsGrid
{
public:
    // The layout and the controls belong to box, so they outlive this helper, which its callers
    // keep only as a local. Without stored values it suits the scene's settings alone, as a saver
    // setting would start from an empty value.
    SettingsGrid(QGroupBox* box, QObject* dialog, const QtSea* preview,
                 const QVariantMap& stored = {})
        : grid(new QGridLayout(box)), dialog(dialog), preview(preview), stored(stored)
    {}

    void addLabel(const QString& text, int row, int column, int columns = 1)
    {
        grid->addWidget(new QLabel(text, grid->parentWidget()), row, column, 1, columns);
    }

    // The control of the setting at row and column, calling slot on each change; a check box
    // shows text, a slider and the screens span three columns.
    void add(const char* key, int row, int column, const char* slot = nullptr,
             const QString& text = {})
    {
        // With no setting for the key, the value comes from the preview, the switch below takes
        // NoControl and nothing is added.
        const CSetting* setting = CSettingsTable::find(QLatin1String(key));
        const QVariant value = setting && setting->owner == CSetting::Saver
                                   ? stored.value(setting->key)
                                   : CSceneSettings::get(*preview, QLatin1String(key));
        switch (setting ? setting->control : CSetting::NoControl) {
        case CSetting::CheckBox: {
            auto* box = new QCheckBox(text, grid->parentWidget());
            box->setChecked(value.toBool());
            place(box, key, SIGNAL(stateChanged(int)), slot, row, column);
            break;
        }
        case CSetting::ColourButton:
            place(new QtColorButton(value.value<QColor>(), grid->parentWidget()), key,
                  SIGNAL(colorChange(QColor)), slot, row, column);
            break;
        case CSetting::Slider:
            place(slider(setting->slider, value.toInt()), key, SIGNAL(valueChanged(int)), slot, row,
                  column, 3);
            break;
        case CSetting::ChoiceBox:
            place(choiceBox(setting->choices, value.toString()), key, nullptr, slot, row, column);
            break;
        case CSetting::ScreenTicks:
            place(new QtScreenList(value.toStringList(), grid->parentWidget()), key, nullptr, slot,
                  row, column, 3);
            break;
        case CSetting::NoControl:
            break;
        }
    }

private:
    QSlider* slider(const CSetting::Scale& scale, int value) const
    {
        auto* slider = new QSlider(Qt::Horizontal, grid->parentWidget());
        slider->setSingleStep(scale.singleStep);
        slider->setPageStep(scale.pageStep);
        // The range goes in before the value: a new QSlider runs from 0 to 99, so a value of 150
        // on a scale up to 200 would otherwise be cut to 99.
        slider->setRange(scale.minimum, scale.maximum);
        slider->setTickInterval(scale.tickInterval);
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setValue(value);
        return slider;
    }

    QComboBox* choiceBox(const QStringList& choices, const QString& value) const
    {
        auto* box = new QComboBox(grid->parentWidget());
        // Each item shows the translated text but carries the file's word as its data, which is
        // what saverValues() reads back. The items follow the order of choices, so an index in one
        // is an index in the other.
        for (const QString& word : choices)
            box->addItem(choiceText(word), word);
        // indexOf() gives -1 for a value that is not among the choices, an empty one included; the
        // first choice is then shown, and OK saves that one.
        box->setCurrentIndex(std::max(0, int(choices.indexOf(value))));
        return box;
    }

    // Last step for each kind of control: the value is already set, so connecting here cannot pass
    // it on to the slot.
    void place(QWidget* control, const char* key, const char* signal, const char* slot, int row,
               int column, int columns = 1)
    {
        // saverValues() looks the control up by this name, so it has to stay equal to the
        // setting's key and be given to one control only.
        control->setObjectName(QLatin1String(key));
        // Choice boxes and screen lists come without a signal and stay unconnected, even if a slot
        // is named.
        if (signal && slot)
            QObject::connect(control, signal, dialog, slot);
        grid->addWidget(control, row, column, 1, columns);
    }

    // Owned by the group box it was built on, which grid->parentWidget() returns as the parent for
    // the controls.
    QGridLayout* grid;
    // Receives the controls' signals, so the slots named in add() have to be slots of this object.
    QObject* dialog;
    const QtSea* preview;
    QVariantMap stored;
};

QGroupBox* createSettingsBox(QWidget* dialog, const QtSea* p)
{
    auto* box = new QGroupBox(dialog);
    SettingsGrid grid(box, dialog, p);
    grid.addLabel(QObject::tr("Sea waves:"), 0, 0);
    // The slots take const references, yet the plain types match them because Qt normalises
    // signatures. Names given through SLOT() are looked up at run time, so a misspelt one compiles
    // and only leaves a warning and a dead control.
    grid.add("SeaColor", 0, 1, SLOT(slotColorButtonSea(QColor)));
    grid.add("SeaWave", 0, 2, SLOT(slotSliderSea(int)));
    grid.add("SeaWired", 2, 1, SLOT(slotCheckBoxSeaWired(int)), QObject::tr("Wired"));
    grid.add("SeaTextured", 2, 2, SLOT(slotCheckBoxSeaTextured(int)), QObject::tr("Textured"));
    grid.add("SeaFog", 2, 3, SLOT(slotCheckBoxSeaFog(int)), QObject::tr("Foggy"));
    grid.add("Flow", 2, 4, SLOT(slotCheckBoxSeaFlow(int)), QObject::tr("Flow"));
    grid.add("Balloon", 3, 0, SLOT(slotCheckBoxBalloon(int)), QObject::tr("Balloon"));
    grid.add("BalloonColor", 3, 1, SLOT(slotColorButtonBalloon(QColor)));
    grid.add("BalloonTexture", 3, 2, SLOT(slotCheckBoxBalloonTexture(int)), QObject::tr("Texture"));
    grid.add("Rain", 4, 0, SLOT(slotCheckBoxRain(int)), QObject::tr("Rain"));
    grid.add("RainColor", 4, 1, SLOT(slotColorButtonRain(QColor)));
    grid.add("RainDrop", 4, 2, SLOT(slotSliderRain(int)));
    grid.add("Tornado", 5, 0, SLOT(slotCheckBoxTornado(int)), QObject::tr("Tornado"));
    grid.add("TornadoColor", 5, 1, SLOT(slotColorButtonTornado(QColor)));
    grid.add("TornadoDrop", 5, 2, SLOT(slotSliderTornado(int)));
    grid.add("Sound", 6, 0, SLOT(slotCheckBoxSound(int)), QObject::tr("Sound"));
    return box;
}

// The full-screen saver's settings, from the file: they leave the preview alone.
QGroupBox* createSaverBox(QWidget* dialog, const QtSea* p)
{
    auto* box = new QGroupBox(QObject::tr("Full-screen saver"), dialog);
    // The file's values are passed along here because saver settings are looked up in them by key
    // and not in the preview.
    SettingsGrid grid(box, dialog, p, p->storedSettings());
    grid.addLabel(QObject::tr("Scene on:"), 0, 0);
    grid.add("Screens", 0, 1);
    grid.addLabel(QObject::tr("Unticked screens stay black. With none of the ticked\n"
                              "connected, the primary screen shows the scene."),
                  1, 0, 4);
    grid.addLabel(QObject::tr("On battery:"), 2, 0);
    grid.add("OnBattery", 2, 1);
    return box;
}

// The saver's settings as their controls show them, by key.
QVariantMap saverValues(const QWidget& dialog)
{
    // Chooses by the kind of widget, not by the setting's owner: a scene setting shown as a choice
    // box or a screen list would be collected too. Check boxes, sliders and colour buttons are
    // passed over, as their changes are in the preview already.
    QVariantMap values;
    for (const CSetting& setting : CSettingsTable::all()) {
        // The search goes down through the group boxes. A setting without a control gives null,
        // which both casts pass on, so its key is left out of the map.
        const auto* control = dialog.findChild<QWidget*>(setting.key);
        if (const auto* screens = qobject_cast<const QtScreenList*>(control))
            values.insert(setting.key, screens->chosen());
        else if (const auto* box = qobject_cast<const QComboBox*>(control))
            values.insert(setting.key, box->currentData());
    }
    return values;
}

QDialogButtonBox* createButtonBox(QWidget* dialog)
{
    // The style places the buttons by their roles, whatever the order they are added in.
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* cancel = box->addButton(QDialogButtonBox::Cancel);
    QPushButton* ok = box->addButton(QDialogButtonBox::Ok);
    cancel->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton));
    ok->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    QObject::connect(cancel, SIGNAL(clicked()), dialog, SLOT(slotCancel()));
    QObject::connect(ok, SIGNAL(clicked()), dialog, SLOT(slotOk()));
    return box;
}

// White text without a background of its own, so it floats over the animated sea.
void addAboutLine(QGridLayout* grid, const QString& text, const QFont& font, int row)
{
    auto* label = new QLabel(text, grid->parentWidget());
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color : white; }"));
    grid->addWidget(label, row, 0, Qt::AlignCenter);
}

// Starts from the application's font, and an empty family keeps that font's own. The size in
// pixels replaces its point size.
QFont aboutFont(int pixelSize, const QString& family = QString())
{
    QFont font = QApplication::font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    return font;
}

// The sizes follow the screen's density, as the preview's height does: 96 dpi gives 24, 19 and 13
// pixels for title, name and text.
void createAboutPanel(QWidget* preview, int dpi)
{
    const QString serif = QStringLiteral("Times new roman");
    QFont title = aboutFont(dpi / 4, serif);
    title.setWeight(QFont::Bold);
    const QFont name = aboutFont(dpi / 5, serif);
    const QFont text = aboutFont(dpi / 7);
    auto* grid = new QGridLayout(preview);
    addAboutLine(grid, QCoreApplication::applicationName(), title, 0);
    addAboutLine(grid, QObject::tr("The Marivo project"), name, 1);
    addAboutLine(grid, QObject::tr("Makers of a screensaver for Linux and Windows"), text, 2);
    addAboutLine(grid,
                 QObject::tr("An animated sea drawn with OpenGL\n"
                             "with a balloon, rain, a tornado and the sound of surf"),
                 text, 3);
    addAboutLine(grid, QObject::tr("Contact: the project's issue tracker"), text, 4);
}

} // namespace

Marivo3F::Marivo3F(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Settings"));

    auto* previewBox = new QGroupBox(this);
    preview = new QtSea(previewBox);
    runFlagHolder = std::make_unique<CRunFlag>(preview, CRunFlag::Dialog);
    // 2.2 inches: 96 dpi gives 2112 / 10, so 211 pixels. Multiplying first matters, as 22 / 10
    // alone is 2 in whole numbers.
    preview->setFixedHeight(logicalDpiY() * 22 / 10);
    auto* previewGrid = new QGridLayout(previewBox);
    previewGrid->addWidget(preview, 0, 0);

    QGroupBox* settingsBox = createSettingsBox(this, preview);
    QGroupBox* saverBox = createSaverBox(this, preview);
    QDialogButtonBox* buttonBox = createButtonBox(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(previewBox, 0, 0, 1, 7);
    grid->addWidget(settingsBox, 1, 0, 1, 7);
    grid->addWidget(saverBox, 2, 0, 1, 7);
    grid->addWidget(buttonBox, 3, 0, 1, 7);

    // A fifth wider than the layout asks for, and fixed: the controls and the preview get room
    // to breathe and the user cannot stretch the dialog.
    adjustSize();
    // Works on the size adjustSize() has just set: 500 pixels become 600.
    setFixedWidth(width() * 12 / 10);
    setFixedHeight(height());

    // Comes after the size is fixed, so the width of the about lines plays no part in it.
    createAboutPanel(preview, logicalDpiY());
}

// Defined here, where CRunFlag is a complete type; the header only declares it, and unique_ptr
// needs the whole type to delete it.
Marivo3F::~Marivo3F() = default;

// Runs for the Cancel button only. Escape and closing the window reach reject() directly, so work
// added here would be missed by them.
void Marivo3F::slotCancel()
{
    reject();
}

void Marivo3F::slotCheckBoxBalloon(const int& _iState)
{
    // stateChanged() delivers a Qt::CheckState, not a bool, so the comparison is needed: a partial
    // tick has the value 1 and counts as off. The other check box slots do the same.
    preview->setBalloon(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxBalloonTexture(const int& _iState)
{
    preview->setBalloonTexture(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxRain(const int& _iState)
{
    preview->setRain(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxSeaFlow(const int& _iState)
{
    preview->setSeaFlow(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxSeaFog(const int& _iState)
{
    preview->setSeaFog(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxSeaTextured(const int& _iState)
{
    preview->setSeaTextured(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxSeaWired(const int& _iState)
{
    preview->setSeaWired(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxSound(const int& _iState)
{
    preview->setSound(_iState == Qt::Checked);
}

void Marivo3F::slotCheckBoxTornado(const int& _iState)
{
    preview->setTornado(_iState == Qt::Checked);
}

// The balloon repaints its texture picture at once but sends it to the GPU only in its next
// draw, with the preview's context current; no context juggling is needed here.
void Marivo3F::slotColorButtonBalloon(const QColor& _cColor)
{
    preview->setBalloonColor(_cColor);
}

void Marivo3F::slotColorButtonRain(const QColor& _cColor)
{
    // Also called when the user confirms the colour already set, since the button announces that
    // too.
    preview->setRainColor(_cColor);
}

void Marivo3F::slotColorButtonSea(const QColor& _cColor)
{
    preview->setSeaColor(_cColor);
}

void Marivo3F::slotColorButtonTornado(const QColor& _cColor)
{
    preview->setTornadoColor(_cColor);
}

// The save call comes before accept(), so whoever waits for the dialog's result carries on after
// it.
void Marivo3F::slotOk()
{
    preview->saveSettings(saverValues(*this));
    accept();
}

void Marivo3F::slotSliderRain(const int& _iValue)
{
    // A QSlider tracks by default, so the three slider slots run repeatedly during a drag, not
    // just on release.
    preview->setRainDrop(_iValue);
}

void Marivo3F::slotSliderSea(const int& _iValue)
{
    preview->setSeaWave(_iValue);
}

void Marivo3F::slotSliderTornado(const int& _iValue)
{
    preview->setTornadoDrop(_iValue);
}
