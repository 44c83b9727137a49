#ifndef CRUNFLAGLOCKS_H
#define CRUNFLAGLOCKS_H

#include <QString>

// The proof that a run flag is really up: while a process has a flag true in the settings file
// it holds a lock file of its own beside it ("Marivo.ini.1F-<pid>.lock", a QLockFile, as every
// copy before did). A flag counts as true only while the system says some process holds such a
// file (a lock of the file's own on Unix, an open that shares nothing but reading on Windows),
// so a saver or dialog that was killed, crashed or lost its power cannot leave a flag behind that
// closes every later preview, whatever its lock file says. The file's keys and values stay as
// they always were; the locks only say whether they are still meant.
class CRunFlagLocks
{
public:
    // This process sets the flag (counted: several windows of one process may hold it). False
    // when the lock cannot be taken (a read-only folder, a full disk): nothing is counted then,
    // and a line on stderr says so.
    static bool hold(const QString& iniPath, const QString& flag);
    // One holder of this process lets the flag go; the lock goes with the last one.
    static void release(const QString& iniPath, const QString& flag);
    // Whether some holder of this process still holds the flag.
    static bool heldHere(const QString& iniPath, const QString& flag);
    // Whether a process, this one included, holds the flag. Lock files nobody holds are not
    // counted, and removed on the way once they are older than a holder needs to lock its new
    // file.
    static bool isHeld(const QString& iniPath, const QString& flag);
};

#endif
