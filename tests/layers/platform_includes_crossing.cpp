// A platform source that reaches up, read by the include check with the platform's sources: it
// includes the settings file, which sits above the platform, and a widget by its module's path.
// The system's own headers pass.
#include "platform/files.h"
#include "render/settingsfile/CSettingsFile.h"

#include <QtWidgets/QWidget>
#include <xcb/xcb.h>

bool platformIncludesCrossing()
{
    return Platform::installedFolder().empty();
}
