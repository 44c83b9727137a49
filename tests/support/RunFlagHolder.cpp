#include "tests/support/RunFlagHolder.h"

#include "render/CRunFlagLocks.h"

#include <QSettings>

RunFlagHolder::RunFlagHolder(const QString& iniPath, const QString& flag) : ini(iniPath), name(flag)
{
    CRunFlagLocks::hold(ini, name);
    QSettings s(ini, QSettings::IniFormat);
    s.setValue(name, true);
}

RunFlagHolder::~RunFlagHolder()
{
    CRunFlagLocks::release(ini, name);
}
