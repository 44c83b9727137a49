#include "tests/support/RunFlagHolder.h"

RunFlagHolder::RunFlagHolder(const QString& iniPath, const QString& flag) : file(iniPath)
{
    // No settings of its own: only the flag is added to the file.
    file.writeRunFlag(flag, true, {});
}
