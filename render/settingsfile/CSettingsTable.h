#ifndef CSETTINGSTABLE_H
#define CSETTINGSTABLE_H

#include "render/settingsfile/CSetting.h"

#include <QVector>

class CSettingsTable
{
public:
    // Every setting, in the order the file is read and written: the scene's, then the saver's.
    static const QVector<CSetting>& all();
    // Null for a key that is no setting (a run flag, for one).
    static const CSetting* find(const QString& key);
};

#endif
