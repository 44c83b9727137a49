#include "app/Marivo1F.h"
#include "app/Marivo2F.h"
#include "app/QtHackSea.h"
#include "app/QtQuitOnSignal.h"
#include "app/platform.h"
#include "settings/Marivo3F.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One window per screen, each on its own screen; destroyed last-made first.
int runFullScreen(QApplication& app)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // At least one window, as for a display that reports no screen at all.
    const int count = std::max<int>(screens.size(), 1);
    std::vector<std::unique_ptr<Marivo1F>> windows;
    for (int i = 0; i < count; ++i)
        windows.push_back(std::make_unique<Marivo1F>(nullptr));
    for (int i = 0; i < count; ++i) {
        if (i < screens.size())
            windows[i]->setGeometry(screens[i]->geometry());
        windows[i]->showFullScreen();
    }
    const int result = app.exec();
    while (!windows.empty())
        windows.pop_back();
    return result;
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

// Whether the command line asks to draw into another program's window. Read before Qt takes its
// own options out of it, so any argument counts: a stray one costs nothing but the choice.
bool drawsIntoForeignWindow(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--root" || arg == "--window-id" || arg.toLower() == "/p")
            return true;
    }
    return false;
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
    if (drawsIntoForeignWindow(argc, argv))
        Platform::prepareForForeignWindow();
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
