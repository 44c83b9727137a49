#ifndef PLATFORM_FILES_H
#define PLATFORM_FILES_H

#include <string>

// What the settings file and the Windows launcher ask the system about files and folders. Plain
// types only so that the Windows implementation compiles without Qt, as the launcher needs.
namespace Platform {

// The folder the Windows installer registered as the installed program's (HKLM\SOFTWARE\Marivo,
// value InstallFolder, read in the 64-bit view), as written; empty when there is none. A program
// running from that folder is an installed copy; the launcher in the system folder starts the
// program found there. Always empty on X11, where the system's paths say where programs live.
std::wstring installedFolder();

// Whether some process holds the lock file at path, as the system tells: held, free (nobody
// holds it, or it is gone) or unknown (it cannot be asked: a link, a file we may not read).
// Linux asks flock, which QLockFile holders take on their file and NFS shares between hosts;
// Windows opens the file sharing nothing, which a QLockFile holder's open refuses. The file's
// contents are never read. Ask about a lock this process holds only as ownLockFileState does:
// on a file system that keeps flock as locks of the process, closing the file drops them.
enum class LockState { Held, Free, Unknown };
LockState lockFileState(const std::wstring& path);

// Whether this process holds the lock of the lock file it has just taken at path: QLockFile's
// tryLock says taken even when the system refused its lock (a reader's flock that came between
// its create and its own). Linux, on a local file system that keeps flock locks per open file
// (ext2 to ext4, btrfs, xfs, f2fs, tmpfs, overlay), asks the file as lockFileState asks it:
// QLockFile takes only a flock, which belongs to its open file, so closing another open of the
// file drops nothing, and a reader takes only a shared lock, so an exclusive one refused to that
// look is this process's. Elsewhere it reads /proc/locks first, which opens nothing and takes no
// lock: held when it lists an exclusive flock of this process on the file's inode; otherwise
// (refused, no /proc, a file system that keeps its locks on its server) the file is asked as
// lockFileState asks it. Windows: the create that made the file is its lock, so a lock file just
// taken is always held.
LockState ownLockFileState(const std::wstring& path);

// Whether the folder is the running user's own and closed to everyone else: nobody else may
// put, replace or remove files in it, nor rename it away and put another in its place. Linux:
// owned by the effective user; writable by nobody else, neither by its mode nor by a named user
// or group of its access list, the group only when it is the user's private group (its name,
// nobody else in it as a listed member or by their primary group); every folder above it root's
// or the user's and closed the same way unless sticky. Windows: the folder belongs to the user
// (or SYSTEM, Administrators, TrustedInstaller) and no access entry gives anyone else a right to
// write, delete or change its access; every folder above it, up to the drive's root, belongs to
// those accounts too and gives nobody else a right to remove or rename its entries, to delete it
// or to change its access. A folder without an access list is open.
bool isPrivateFolder(const std::wstring& folder);

// Copies the file at from into a new file at to, when it is the user's own plain file: opened
// once without following a link or waiting for a FIFO's writer, and judged as opened (Linux:
// owned by the effective user, a regular file with no other name, at most maxBytes; Windows:
// owned by the user or the system's accounts, no link, no other name, at most maxBytes). The
// copy is made new (never over an existing file or through a link) with the rights the user's
// files get there, on Linux no wider than the original's. Missing: there is no file at from;
// Refused: it is not the user's own plain file; Failed: the copy could not be made (nothing of
// it is left).
enum class CopyResult { Copied, Missing, Refused, Failed };
CopyResult copyOwnFile(const std::wstring& from, const std::wstring& to, long long maxBytes);

} // namespace Platform

#endif
