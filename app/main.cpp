#include "app/Marivo1F.h"
#include "app/Marivo2F.h"
#include "app/QtHackSea.h"
#include "app/QtQuitOnSignal.h"
#include "app/QtSaverScreens.h"
#include "app/platform.h"
#include "settings/Marivo3F.h"

#include <QApplication>
#include <cstdio>

namespace {

// One window per screen, each on its own screen, also on screens that come while it runs.
int runFullScreen(QApplication& app)
{
    QtSaverScreens screens;
    return app.exec();
}

int runPreview(QApplication& app, const QStringList& args)
{
    if (args.size() < 3) {
        std::fprintf(stderr, "Marivo: /p needs the handle of the window to show the preview in\n");
        return 2;
    }
    const int handle = args.at(2).toInt(nullptr, 10);
    if (!Platform::windowExists(handle)) {
        std::fprintf(stderr, "Marivo: no window with handle \"%s\" to show the preview in\n",
                     qPrintable(args.at(2)));
        return 2;
    }
    Marivo2F preview(handle, nullptr);
    preview.show();
    return app.exec();
}

// An X window id as screensaver daemons write it: hexadecimal after "0x", decimal otherwise;
// 0 when the text is no such number.
long long windowId(const QString& text)
{
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qulonglong id = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    return ok && id <= 0xFFFFFFFFULL ? static_cast<long long>(id) : 0;
}

// --window-id ID draws into the window ID; --root into the window the daemon names in
// XSCREENSAVER_WINDOW, or into the root window when it names none.
int runHack(QApplication& app, const QStringList& args)
{
    QString text;
    long long window = 0;
    if (args.at(1) == QLatin1String("--window-id")) {
        if (args.size() < 3) {
            std::fprintf(stderr, "Marivo: --window-id needs the id of the window to draw into\n");
            return 2;
        }
        text = args.at(2);
        window = windowId(text);
    } else {
        text = qEnvironmentVariable("XSCREENSAVER_WINDOW");
        window = text.isEmpty() ? Platform::rootWindow() : windowId(text);
    }
    if (!Platform::windowExists(window)) {
        std::fprintf(stderr, "Marivo: no window \"%s\" to draw into\n", qPrintable(text));
        return 2;
    }
    QtHackSea hack(window);
    hack.show();
    return app.exec();
}

// The first run-mode switch on the command line, read before Qt takes its own options out of
// it (so "-display :1 /p 5" counts too): Qt's platform is chosen by it. Empty when none is.
QByteArray earlyMode(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--root" || arg == "--window-id")
            return arg;
        if (arg.toLower() == "/p" || arg.toLower() == "/s")
            return arg.toLower();
    }
    return QByteArray();
}

// The X display named by Qt's -display option, null when there is none.
const char* displayArgument(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-display") == 0 || qstrcmp(argv[i], "--display") == 0)
            return argv[i + 1];
    }
    return nullptr;
}

int runSettings(QApplication& app)
{
    Marivo3F dialog(nullptr);
    dialog.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's platform is fixed when the application object is made, so the mode picks it first.
    const QByteArray early = earlyMode(argc, argv);
    if (early == "/s") {
        Platform::prepareForFullScreen();
    } else if (!early.isEmpty() &&
               !Platform::prepareForForeignWindow(displayArgument(argc, argv))) {
        std::fprintf(stderr, "Marivo: %s needs an X11 display, and none can be reached\n",
                     early.constData());
        return 2;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    QtQuitOnSignal stopRequests;
    const QStringList args = QCoreApplication::arguments();
    // The daemon's options are spelt exactly; the other switches ignore case.
    if (args.value(1) == QLatin1String("--root") || args.value(1) == QLatin1String("--window-id"))
        return runHack(app, args);
    const QString mode = args.size() < 2 ? QString() : args.at(1).toLower();
    if (mode == QLatin1String("/s"))
        return runFullScreen(app);
    if (mode == QLatin1String("/p"))
        return runPreview(app, args);
    return runSettings(app);
}
