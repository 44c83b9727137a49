// Renders the picture for the program icon: the real scene with a plain red balloon over the
// textured sea, cut to a square with the horizon across its middle and the balloon in its upper
// right corner, then scaled down to the icon's size.
//
//   render_icon OUT.png [SOURCE.png] [--size N:FILE.png ...]
//
// OUT is 32 x 32; SOURCE keeps the full render; each --size writes the same cut at N x N too
// (the desktop's icon sizes), so every size shows the same frame.
//
// The camera stands at (50, 0, 4) and looks along -x with +y to the right of the screen, and
// the view spans 90 degrees both ways on a square widget: a point (x, y, z) shows at
// (y / d, (z - 4) / d) in units of half the widget, with d = 50 - x. The balloon circles at
// (30 cos t, 30 sin t, 12), t growing by 0.01 with every drawn frame; frames are painted until
// t reaches the angle below, where the balloon is close to the camera and well to its right.
#include "objects/CBalloonGL.h"
#include "render/settingsfile/CSettingsFile.h"
#include "render/view/QtSea.h"

#include <QApplication>
#include <QColor>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

const int renderSize = 512;
const int iconSize = 32;
const double balloonAngle = 0.5;
// Half the side of the cut square and its centre across, in units of half the widget: the
// top of the envelope (z = 15) must stay inside, the rest is what is left of the sea.
const double cropHalf = 0.55;
const double cropCentreX = 0.3;
const double cropCentreY = -0.03;

// A red balloon without its picture over the textured sea, nothing else, nothing moving.
void writeSettings(const QString& directory)
{
    const CSettingsFile file(directory + QStringLiteral("/Marivo.ini"));
    QVariantMap values = file.read();
    values[QStringLiteral("Balloon")] = true;
    values[QStringLiteral("BalloonTexture")] = false;
    values[QStringLiteral("BalloonColor")] = QColor(255, 0, 0);
    values[QStringLiteral("Rain")] = false;
    values[QStringLiteral("Tornado")] = false;
    values[QStringLiteral("SeaTextured")] = true;
    values[QStringLiteral("SeaFog")] = false;
    values[QStringLiteral("SeaWave")] = 10;
    values[QStringLiteral("Flow")] = false;
    values[QStringLiteral("Sound")] = false;
    file.write(values);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Marivo");
    QStringList args = app.arguments();
    QList<QPair<int, QString>> extraSizes;
    for (int i = 1; i < args.size();) {
        if (args.at(i) != QLatin1String("--size")) {
            ++i;
            continue;
        }
        const QString sizeAndFile = args.value(i + 1);
        const int colon = sizeAndFile.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int size = sizeAndFile.left(colon).toInt(&ok);
        if (colon < 0 || !ok || size < 1 || size > renderSize || colon + 1 == sizeAndFile.size()) {
            std::fprintf(stderr, "render_icon: --size needs N:FILE.png, not \"%s\"\n",
                         qPrintable(sizeAndFile));
            return 2;
        }
        extraSizes.append({size, sizeAndFile.mid(colon + 1)});
        args.erase(args.begin() + i, args.begin() + i + 2);
    }
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: render_icon OUT.png [SOURCE.png] [--size N:FILE.png ...]\n");
        return 2;
    }

    QTemporaryDir settings;
    if (!settings.isValid()) {
        std::fprintf(stderr, "render_icon: no temporary folder for the settings\n");
        return 1;
    }
    writeSettings(settings.path());
    QtSea::setSettingsDirectory(settings.path());
    QtSea scene;
    for (QTimer* t : scene.findChildren<QTimer*>())
        t->stop();
    scene.setGeometry(0, 0, renderSize, renderSize);

    // Each draw moves the angle on, and grabbing the picture draws once more: stop as soon as
    // the next frame is the one wanted.
    QObject::connect(&scene, &QtWidgetGL::drawEvent, &scene, [&] {
        if (CBalloonGL::orbitAngle() < balloonAngle - 0.005)
            QTimer::singleShot(0, &scene, [&] { scene.update(); });
        else
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    scene.show();
    app.exec();
    const QImage shot = scene.grabFramebuffer();
    const double drawnAngle = CBalloonGL::orbitAngle() - 0.01;
    if (shot.size() != QSize(renderSize, renderSize)) {
        std::fprintf(stderr, "render_icon: the frame is %dx%d, not %dx%d\n", shot.width(),
                     shot.height(), renderSize, renderSize);
        return 1;
    }
    if (args.size() == 3 && !shot.save(args[2])) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }

    const double half = renderSize / 2.0;
    const int side = static_cast<int>(std::lround(2.0 * cropHalf * half));
    const int left = static_cast<int>(std::lround(half * (1.0 + cropCentreX - cropHalf)));
    const int top = static_cast<int>(std::lround(half * (1.0 - cropCentreY - cropHalf)));
    const QImage cut = shot.copy(left, top, side, side);
    const auto scaledTo = [&cut](int size) {
        return cut.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage icon = scaledTo(iconSize);
    if (!icon.save(args[1])) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const auto& extra : extraSizes) {
        if (!scaledTo(extra.first).save(extra.second)) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(extra.second));
            return 1;
        }
    }
    std::printf("%s: %dx%d cut from %dx%d at (%d, %d) size %d, balloon at %.2f rad\n",
                qPrintable(args[1]), icon.width(), icon.height(), shot.width(), shot.height(), left,
                top, side, drawnAngle);
    return 0;
}
