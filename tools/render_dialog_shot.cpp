// Saves a picture of the settings dialog as the user first sees it, for the documentation.
//
//   render_dialog_shot OUT.png [frames]          (75 frames of the preview by default)
//
// The dialog is built without a settings file, so every built-in default applies and every
// control shows it; only the preview's sound is switched off afterwards, which leaves the
// "Sound" box ticked. The preview animates on its own timer until it has painted the given
// number of frames, then the whole dialog is grabbed as it is on screen.
#include "render/view/QtSea.h"
#include "settings/Marivo3F.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Marivo");
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: render_dialog_shot OUT.png [frames]\n");
        return 2;
    }
    const int frames = args.size() >= 3 ? args[2].toInt() : 75;

    QTemporaryDir empty;
    QtSea::setSettingsDirectory(empty.path());
    Marivo3F dialog;
    auto* preview = dialog.findChild<QtSea*>();
    preview->setSound(false);
    int painted = 0;
    QObject::connect(preview, &QtWidgetGL::drawEvent, &app, [&] {
        if (++painted == frames)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    dialog.show();
    app.exec();
    const QImage shot = dialog.grab().toImage();
    if (!shot.save(args[1])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("%s: %dx%d after %d frames\n", qPrintable(args[1]), shot.width(), shot.height(),
                painted);
    return 0;
}
