// The settings dialog laid out by the Windows Qt with the style and fonts the package ships, run
// from the unpacked package: the preview's height, the fixed size a fifth wider than the layout
// needs, and every control whole inside its box. The real Marivo.scr shows the same dialog; this
// program looks at it from inside, where the widgets can be measured.
#include "render/view/QtSea.h"
#include "settings/Marivo3F.h"
#include "tests/windows/report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QWindow>

#include <string>

namespace {

std::string text(int v)
{
    return std::to_string(v);
}

std::string sizeText(const QSize& s)
{
    return text(s.width()) + " x " + text(s.height());
}

// A control is whole when it lies inside its parent and has at least the room it asks for.
std::string clipping(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent->rect().contains(w->geometry()))
        return " outside its box";
    const QSize need =
        w->minimumSizeHint().expandedTo(qobject_cast<const QSlider*>(w) ? QSize() : w->sizeHint());
    if (w->width() < need.width() || w->height() < need.height())
        return " is " + sizeText(w->size()) + " but needs " + sizeText(need);
    return "";
}

std::string describe(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        return "\"" + b->text().toStdString() + "\"";
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return "\"" + l->text().toStdString() + "\"";
    return w->metaObject()->className();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    QTemporaryDir settings;
    QtSea::setSettingsDirectory(settings.path());
    Report report("dialog_probe");

    Marivo3F dialog(nullptr);
    dialog.show();
    QElapsedTimer waited;
    waited.start();
    while (!dialog.windowHandle()->isExposed() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    report.check("the dialog is shown", dialog.windowHandle()->isExposed() ? "" : "never exposed");
    report.check("the style is the package's",
                 QApplication::style()->objectName() == QLatin1String("windowsvista")
                     ? ""
                     : "it is " + QApplication::style()->objectName().toStdString());
    report.check("96 dpi", dialog.logicalDpiY() == 96 ? "" : text(dialog.logicalDpiY()) + " dpi");

    QtSea* preview = dialog.findChild<QtSea*>();
    report.check("the preview is 211 pixels high", preview && preview->height() == 211 ? ""
                                                   : preview ? "it is " + text(preview->height())
                                                             : "no preview");
    report.check("the size is fixed",
                 dialog.minimumSize() == dialog.size() && dialog.maximumSize() == dialog.size()
                     ? ""
                     : "minimum " + sizeText(dialog.minimumSize()) + ", maximum " +
                           sizeText(dialog.maximumSize()) + ", size " + sizeText(dialog.size()));

    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
        for (const QWidget* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w != preview)
                report.check(describe(w) + " is whole", clipping(w));
    }
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    for (const QAbstractButton* b : buttons->buttons())
        report.check(describe(b) + " is whole", clipping(b));

    // The size was taken before the about panel existed: without its labels the layout asks
    // for exactly the height, and for five sixths of the width.
    for (QLabel* label : preview->findChildren<QLabel*>())
        label->hide();
    // The preview's place in its box remembers what the labels needed until told otherwise.
    preview->updateGeometry();
    QApplication::processEvents();
    const QSize natural = dialog.sizeHint();
    report.check("the width is 1.2 times the natural " + text(natural.width()),
                 dialog.width() == natural.width() * 12 / 10 ? ""
                                                             : "it is " + text(dialog.width()));
    report.check("the height is the natural " + text(natural.height()),
                 dialog.height() == natural.height() ? "" : "it is " + text(dialog.height()));
    return report.finish();
}
