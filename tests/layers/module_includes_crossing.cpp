// A scene source that includes a widget: it compiles in the scene library, since Qt's include
// root holds every module's headers, so the include check must refuse it.
#include "render/base/CVector3.h"

#include <QColor>
#include <QtWidgets/QWidget>

double moduleIncludesCrossing()
{
    return CVector3(1.0, 0.0, 0.0).getX();
}
