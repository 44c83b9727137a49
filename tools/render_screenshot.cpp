// Saves a picture of the default scene as the user first sees it, for the README.
//
//   render_screenshot OUT.png [width height [frames]]     (1280 x 720 and 150 frames by default)
//
// The scene is built without a settings file, so every built-in default applies; only the
// sound is switched off. Frames are painted back to back until the rain has spread over its
// heights, then the last one is saved.
#include "render/QtSea.h"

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
        std::fprintf(stderr, "usage: render_screenshot OUT.png [width height [frames]]\n");
        return 2;
    }
    const QSize size =
        args.size() >= 4 ? QSize(args[2].toInt(), args[3].toInt()) : QSize(1280, 720);
    const int frames = args.size() >= 5 ? args[4].toInt() : 150;

    QTemporaryDir empty;
    QtSea::setSettingsDirectory(empty.path());
    QtSea scene;
    scene.setSound(false);
    for (QTimer* t : scene.findChildren<QTimer*>())
        t->stop();
    scene.setGeometry(QRect(QPoint(0, 0), size));
    int painted = 0;
    QObject::connect(&scene, &QtWidgetGL::drawEvent, &scene, [&] {
        if (++painted < frames)
            QTimer::singleShot(0, &scene, [&] { scene.update(); });
        else
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    scene.show();
    app.exec();
    const QImage shot = scene.grabFramebuffer();
    if (!shot.save(args[1])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("%s: %dx%d after %d frames\n", qPrintable(args[1]), shot.width(), shot.height(),
                painted);
    return 0;
}
