// A source of the settings file's library that reaches up, read by the include check with that
// library's sources: it includes the scene widget and a widget by its module's path.
#include "render/settingsfile/CSettingsFile.h"
#include "render/view/QtSea.h"

#include <QColor>
#include <QtWidgets/QWidget>

bool settingsFileIncludesCrossing()
{
    return CSettingsFile::directory().isEmpty();
}
