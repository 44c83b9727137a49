#ifndef RUNFLAGHOLDER_H
#define RUNFLAGHOLDER_H

#include "render/settingsfile/CSettingsFile.h"

#include <QString>

// Another Marivo process with a run flag up, as the settings file shows it: the flag true in the
// file and the live lock that proves its holder running, until this object goes (the lock goes
// then; the file keeps the flag, as after a process that was killed). The lock is taken in the
// test's own process, as one more holder there.
class RunFlagHolder
{
public:
    RunFlagHolder(const QString& iniPath, const QString& flag);

private:
    CSettingsFile file;
};

#endif
