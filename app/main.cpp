#include "app/Invocation.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Qt's platform is fixed when the application object is made, so the mode picks it first.
    Invocation invocation(argc, argv);
    if (!invocation.preparePlatform())
        return 2;
    QApplication app(argc, argv);
    return invocation.run();
}
