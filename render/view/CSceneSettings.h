#ifndef CSCENESETTINGS_H
#define CSCENESETTINGS_H

#include <QVariant>

class QString;
class QtSea;

// The settings of the scene bound to the scene widget's getters and setters, by key. Values are
// in the form the settings table gives them (bool, int or QColor).
class CSceneSettings
{
public:
    // The scene's value of the setting; invalid for a key that is no setting of the scene.
    static QVariant get(const QtSea& scene, const QString& key);
    // Gives the scene the value; false for a key that is no setting of the scene.
    static bool set(QtSea& scene, const QString& key, const QVariant& value);
};

#endif
