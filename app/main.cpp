#include "app/Marivo1F.h"
#include "app/Marivo2F.h"
#include "app/QtQuitOnSignal.h"
#include "app/platform.h"
#include "settings/Marivo3F.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One window per screen, each on its own screen; destroyed last-made first.
int runFullScreen(QApplication& app)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<std::unique_ptr<Marivo1F>> windows;
    for (int i = 0; i < screens.size(); ++i)
        windows.push_back(std::make_unique<Marivo1F>(nullptr));
    for (int i = 0; i < screens.size(); ++i) {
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

int runSettings(QApplication& app)
{
    Marivo3F dialog(nullptr);
    dialog.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    QtQuitOnSignal stopRequests;
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.size() < 2 ? QString() : args.at(1).toLower();
    if (mode == QLatin1String("/s"))
        return runFullScreen(app);
    if (mode == QLatin1String("/p"))
        return runPreview(app, args);
    return runSettings(app);
}
