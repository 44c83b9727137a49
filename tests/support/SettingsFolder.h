#ifndef SETTINGSFOLDER_H
#define SETTINGSFOLDER_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QtSea;

// A case's own settings folder: a fresh temporary folder, the settings file in it as the case
// writes it, and every scene made meanwhile reading and writing there. When it goes, scenes
// choose their folder as the program does again, so no case inherits another's file.
class SettingsFolder
{
public:
    // The folder starts without a settings file.
    SettingsFolder();
    ~SettingsFolder();
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    QString path() const { return dir.path(); }
    QString ini() const;
    // Replaces the settings file (an empty text leaves an empty file). False, with a warning
    // that says why, when the folder or the file could not be made whole: the case cannot go on.
    [[nodiscard]] bool write(const QByteArray& text) const;
    std::unique_ptr<QtSea> scene() const;

private:
    QTemporaryDir dir;
};

#endif
