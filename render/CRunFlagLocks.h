#ifndef CRUNFLAGLOCKS_H
#define CRUNFLAGLOCKS_H

#include <QString>

// The proof that a run flag is really up: while a process has a flag true in the settings file
// it holds a lock file of its own beside it ("Marivo.ini.1F-<pid>.lock"). A flag counts as true
// only while some live process holds such a lock, so a saver or dialog that was killed, crashed
// or lost its power cannot leave a flag behind that closes every later preview. The file's keys
// and values stay as they always were; the locks only say whether they are still meant.
class CRunFlagLocks
{
public:
    // This process sets the flag (counted: several windows of one process may hold it).
    static void hold(const QString& iniPath, const QString& flag);
    // One holder of this process lets the flag go; the lock goes with the last one.
    static void release(const QString& iniPath, const QString& flag);
    // Whether some holder of this process still holds the flag.
    static bool heldHere(const QString& iniPath, const QString& flag);
    // Whether a live process, this one included, holds the flag. Locks of dead processes are
    // removed on the way.
    static bool isHeld(const QString& iniPath, const QString& flag);
};

#endif
