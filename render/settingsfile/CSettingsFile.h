#ifndef CSETTINGSFILE_H
#define CSETTINGSFILE_H

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The settings file "Marivo.ini" without a scene: where it lives, the settings it keeps (read and
// written through the settings table, by key) and the run flags with the locks that prove them.
// The scene widget keeps its settings through one of these; tests and tools use it directly.
class CSettingsFile
{
public:
    // The file in the folder this process uses (directory()).
    CSettingsFile();
    explicit CSettingsFile(const QString& path);
    // Lets go of the run flags this object holds.
    ~CSettingsFile();
    CSettingsFile(const CSettingsFile&) = delete;
    CSettingsFile& operator=(const CSettingsFile&) = delete;

    QString path() const { return filePath; }

    // Every setting by key, in its own form (bool, int or QColor). Without a file every setting
    // has its default; with one, a key that is missing or unreadable reads as false, 0 or an
    // invalid colour.
    QVariantMap read() const;
    // Writes the settings of the table that values holds; other keys in the file stay. False when
    // nothing was written (the file cannot be written, or left alone: said once on stderr).
    bool write(const QVariantMap& values) const;

    // Puts a run flag up or down. Up, this object holds its lock until it puts it down or goes;
    // a file that does not exist yet is first written with the settings given; when the lock
    // cannot be taken the flag stays down and the file as it was. Down, the file says false once
    // no holder of this process is left.
    void writeRunFlag(const QString& flag, bool value, const QVariantMap& settings);
    // Whether a live process, this one included, holds the flag.
    bool readRunFlag(const QString& flag) const;

    // The folder of the files made from now on: the one set by setDirectory, otherwise the one
    // this process chose when first asked. The executable's folder when it is no system
    // installation, it is the user's own and closed to others and the process may create files
    // there, otherwise the user's configuration folder (made when missing).
    static QString directory();
    // An empty folder gives the process's own choice back. Lets tests give every case a file.
    static void setDirectory(const QString& directory);

private:
    QString filePath;
    // The run flags this object has put up.
    QStringList flagsHeld;
};

#endif
