#include "render/QtWidgetGL.h"

#include <QApplication>

// Until the run modes exist the program shows the bare frame loop.
namespace {
class FrameView : public QtWidgetGL
{
protected:
    void drawScene() override {}
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    FrameView view;
    view.resize(640, 480);
    view.show();
    return app.exec();
}
