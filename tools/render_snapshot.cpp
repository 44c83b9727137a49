// Renders the scene off the screen and saves the last frame as a PNG, for the README's pictures.
//
//   render_snapshot [--ini FILE] [--size WxH] [--frames N] [KEY=VALUE ...] OUT.png
//
// The settings are those of FILE (a Marivo.ini) or, without it, the built-in defaults; each
// KEY=VALUE then sets one setting, read by the settings file's own rules
// (SeaWave=30, SeaWired=true, RainColor=#00ff00). The sound stays off. 1280x720 and 150 frames
// by default: by then the rain has spread over its heights. Qt's offscreen platform is used
// unless QT_QPA_PLATFORM says otherwise; it still draws through the X display's GL, so run it
// on a desktop or on a private X server (tools/make-scene-picture starts one).
#include "render/settingsfile/CSettingsTable.h"
#include "render/view/CSceneSettings.h"
#include "render/view/QtSea.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

struct Request
{
    QString ini;
    QSize size{1280, 720};
    int frames = 150;
    QStringList settings;
    QString out;
};

// The request, or a message for standard error in error.
Request parse(const QStringList& args, QString& error)
{
    QCommandLineParser parser;
    parser.addOption({"ini", "Settings file to start from.", "FILE"});
    parser.addOption({"size", "Picture size.", "WxH", "1280x720"});
    parser.addOption({"frames", "Frames to draw before the picture is taken.", "N", "150"});
    parser.addPositionalArgument("KEY=VALUE", "One setting.", "[KEY=VALUE ...]");
    parser.addPositionalArgument("OUT.png", "The picture.");
    Request r;
    if (!parser.parse(args))
        error = parser.errorText();
    else if (parser.positionalArguments().isEmpty())
        error = QStringLiteral("no output file given");
    if (!error.isEmpty())
        return r;
    const QStringList wh = parser.value("size").split('x');
    r.size = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
    r.frames = parser.value("frames").toInt();
    r.ini = parser.value("ini");
    r.settings = parser.positionalArguments();
    r.out = r.settings.takeLast();
    if (r.size.isEmpty() || r.size.width() > 16384 || r.size.height() > 16384)
        error = QStringLiteral("bad size \"%1\"").arg(parser.value("size"));
    else if (r.frames < 1)
        error = QStringLiteral("bad frame count \"%1\"").arg(parser.value("frames"));
    return r;
}

// Gives the scene the KEY=VALUE settings, each value read as the settings file's would be. Only
// the keys of the settings are accepted, so that a misspelt key does not go unnoticed.
bool apply(QtSea& scene, const QStringList& settings, QString& error)
{
    for (const QString& setting : settings) {
        const int eq = setting.indexOf('=');
        const CSetting* known = eq < 1 ? nullptr : CSettingsTable::find(setting.left(eq));
        if (!known || known->owner != CSetting::Scene) {
            error = QStringLiteral("unknown setting \"%1\"").arg(setting);
            return false;
        }
        CSceneSettings::set(scene, known->key, known->fromFile(setting.mid(eq + 1)));
    }
    return true;
}

// Paints frames back to back, as fast as they come, and returns the last one.
QImage render(QtSea& scene, const QSize& size, int frames)
{
    for (QTimer* t : scene.findChildren<QTimer*>())
        t->stop();
    scene.setGeometry(QRect(QPoint(0, 0), size));
    int painted = 0;
    QObject::connect(&scene, &QtWidgetGL::drawEvent, &scene, [&] {
        if (++painted < frames)
            QTimer::singleShot(0, &scene, [&] { scene.update(); });
        else
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    scene.show();
    QCoreApplication::exec();
    return scene.grabFramebuffer();
}

int fail(const QString& message)
{
    std::fprintf(stderr, "render_snapshot: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Marivo");
    QString error;
    const Request request = parse(app.arguments(), error);
    if (!error.isEmpty())
        return fail(error + "\nusage: render_snapshot [--ini FILE] [--size WxH] [--frames N] "
                            "[KEY=VALUE ...] OUT.png");

    QTemporaryDir work;
    const QString ini = work.filePath("Marivo.ini");
    if (!request.ini.isEmpty() && !QFile::copy(request.ini, ini))
        return fail(QStringLiteral("cannot read %1").arg(request.ini));
    // The copy keeps the permissions of a read-only original.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    QtSea::setSettingsDirectory(work.path());
    QtSea scene;
    if (!request.settings.isEmpty() && !apply(scene, request.settings, error))
        return fail(error);
    scene.setSound(false);

    const QImage shot = render(scene, request.size, request.frames);
    if (shot.size() != request.size || !shot.save(request.out))
        return fail(QStringLiteral("cannot write %1").arg(request.out));
    std::printf("%s: %dx%d after %d frames\n", qPrintable(request.out), shot.width(), shot.height(),
                request.frames);
    return 0;
}
