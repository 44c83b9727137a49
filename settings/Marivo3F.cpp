#include "settings/Marivo3F.h"

#include "render/QtSea.h"
#include "settings/QtColorButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

namespace {

const QString runFlag = QStringLiteral("3F");

// Every control gets its value before it is connected, so building the dialog never writes
// into the preview; a slider clamps a stored count silently and the preview keeps it.
void addCheckBox(QGridLayout* grid, const QString& text, bool checked, int row, int column,
                 QObject* receiver, const char* slot)
{
    auto* box = new QCheckBox(text, grid->parentWidget());
    box->setChecked(checked);
    QObject::connect(box, SIGNAL(stateChanged(int)), receiver, slot);
    grid->addWidget(box, row, column);
}

void addColorButton(QGridLayout* grid, const QColor& color, int row, QObject* receiver,
                    const char* slot)
{
    auto* button = new QtColorButton(color, grid->parentWidget());
    QObject::connect(button, SIGNAL(colorChange(QColor)), receiver, slot);
    grid->addWidget(button, row, 1);
}

struct SliderScale
{
    int minimum;
    int maximum;
    int pageStep;
    int tickInterval;
};

const SliderScale waveScale{2, 100, 10, 10};
const SliderScale dropScale{1000, 100000, 10000, 10000};

void addSlider(QGridLayout* grid, const SliderScale& scale, int value, int row, QObject* receiver,
               const char* slot)
{
    auto* slider = new QSlider(Qt::Horizontal, grid->parentWidget());
    slider->setPageStep(scale.pageStep);
    slider->setRange(scale.minimum, scale.maximum);
    slider->setTickInterval(scale.tickInterval);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setValue(value);
    QObject::connect(slider, SIGNAL(valueChanged(int)), receiver, slot);
    grid->addWidget(slider, row, 2, 1, 3);
}

QGroupBox* createSettingsBox(QWidget* dialog, const QtSea* p)
{
    auto* box = new QGroupBox(dialog);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QObject::tr("Sea waves:"), box), 0, 0);
    addColorButton(grid, p->seaColor(), 0, dialog, SLOT(slotColorButtonSea(QColor)));
    addSlider(grid, waveScale, p->seaWave(), 0, dialog, SLOT(slotSliderSea(int)));
    addCheckBox(grid, QObject::tr("Wired"), p->isSeaWired(), 2, 1, dialog,
                SLOT(slotCheckBoxSeaWired(int)));
    addCheckBox(grid, QObject::tr("Textured"), p->isSeaTextured(), 2, 2, dialog,
                SLOT(slotCheckBoxSeaTextured(int)));
    addCheckBox(grid, QObject::tr("Foggy"), p->isSeaFog(), 2, 3, dialog,
                SLOT(slotCheckBoxSeaFog(int)));
    addCheckBox(grid, QObject::tr("Flow"), p->isSeaFlow(), 2, 4, dialog,
                SLOT(slotCheckBoxSeaFlow(int)));
    addCheckBox(grid, QObject::tr("Balloon"), p->isBalloon(), 3, 0, dialog,
                SLOT(slotCheckBoxBalloon(int)));
    addColorButton(grid, p->balloonColor(), 3, dialog, SLOT(slotColorButtonBalloon(QColor)));
    addCheckBox(grid, QObject::tr("Texture"), p->isBalloonTexture(), 3, 2, dialog,
                SLOT(slotCheckBoxBalloonTexture(int)));
    addCheckBox(grid, QObject::tr("Rain"), p->isRain(), 4, 0, dialog, SLOT(slotCheckBoxRain(int)));
    addColorButton(grid, p->rainColor(), 4, dialog, SLOT(slotColorButtonRain(QColor)));
    addSlider(grid, dropScale, p->rainDrop(), 4, dialog, SLOT(slotSliderRain(int)));
    addCheckBox(grid, QObject::tr("Tornado"), p->isTornado(), 5, 0, dialog,
                SLOT(slotCheckBoxTornado(int)));
    addColorButton(grid, p->tornadoColor(), 5, dialog, SLOT(slotColorButtonTornado(QColor)));
    addSlider(grid, dropScale, p->tornadoDrop(), 5, dialog, SLOT(slotSliderTornado(int)));
    addCheckBox(grid, QObject::tr("Sound"), p->isSound(), 6, 0, dialog,
                SLOT(slotCheckBoxSound(int)));
    return box;
}

QDialogButtonBox* createButtonBox(QWidget* dialog)
{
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

QFont aboutFont(int pixelSize, const QString& family = QString())
{
    QFont font = QApplication::font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    return font;
}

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
    preview->writeRunFlag(runFlag, true);
    preview->setFixedHeight(logicalDpiY() * 22 / 10);
    auto* previewGrid = new QGridLayout(previewBox);
    previewGrid->addWidget(preview, 0, 0);

    QGroupBox* settingsBox = createSettingsBox(this, preview);
    QDialogButtonBox* buttonBox = createButtonBox(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(previewBox, 0, 0, 1, 7);
    grid->addWidget(settingsBox, 1, 0, 1, 7);
    grid->addWidget(buttonBox, 2, 0, 1, 7);

    // A fifth wider than the layout asks for, and fixed: the controls and the preview get room
    // to breathe and the user cannot stretch the dialog.
    adjustSize();
    setFixedWidth(width() * 12 / 10);
    setFixedHeight(height());

    createAboutPanel(preview, logicalDpiY());
}

// The preview is still alive here; the base class destroys it afterwards.
Marivo3F::~Marivo3F()
{
    preview->writeRunFlag(runFlag, false);
}

void Marivo3F::slotCancel()
{
    reject();
}

void Marivo3F::slotCheckBoxBalloon(const int& _iState)
{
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

void Marivo3F::slotOk()
{
    preview->saveSettings();
    accept();
}

void Marivo3F::slotSliderRain(const int& _iValue)
{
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
