#ifndef RUNFLAGHOLDER_H
#define RUNFLAGHOLDER_H

#include <QString>

// Another Marivo process with a run flag up, as the settings file shows it: the flag true in the
// file and the live lock that proves its holder running, until this object goes (the lock goes
// then; the file keeps the flag, as after a process that was killed).
class RunFlagHolder
{
public:
    RunFlagHolder(const QString& iniPath, const QString& flag);
    ~RunFlagHolder();
    RunFlagHolder(const RunFlagHolder&) = delete;
    RunFlagHolder& operator=(const RunFlagHolder&) = delete;

private:
    QString ini;
    QString name;
};

#endif
