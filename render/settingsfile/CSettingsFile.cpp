#include "render/settingsfile/CSettingsFile.h"

#include "platform/files.h"
#include "render/settingsfile/CIniFile.h"
#include "render/settingsfile/CRunFlagLocks.h"
#include "render/settingsfile/CSettingsTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString& chosenDirectory()
{
    static QString directory;
    return directory;
}

// Whether this process may create files in the folder. Trying it is the only answer that also
// holds for access lists and read-only mounts.
bool isWritableFolder(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/Marivo-XXXXXX.tmp"));
    return probe.open();
}

// Whether this program runs from a system installation: anywhere under /usr, or the folder the
// Windows installer registered.
bool isInstalledCopy(const QString& programFolder)
{
    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder == QLatin1String("/usr") || folder.startsWith(QLatin1String("/usr/")))
        return true;
    const QString registered = QString::fromStdWString(Platform::installedFolder());
    if (registered.isEmpty())
        return false;
    const QString a = QFileInfo(registered).canonicalFilePath();
    return !a.isEmpty() && a.compare(folder, Qt::CaseInsensitive) == 0;
}

// The settings a user kept beside the program before its folder stopped being used go with them
// into the user's folder, once, and are never written beside the program again.
void takeOverFileBeside(const QString& programFolder, const QString& userFolder)
{
    const QString beside = programFolder + QStringLiteral("/Marivo.ini");
    const QString mine = userFolder + QStringLiteral("/Marivo.ini");
    if (QFileInfo::exists(mine) || QFileInfo(mine).isSymLink())
        return;
    switch (Platform::copyOwnFile(QDir::toNativeSeparators(beside).toStdWString(),
                                  QDir::toNativeSeparators(mine).toStdWString(), 1024 * 1024)) {
    case Platform::CopyResult::Missing:
        break;
    case Platform::CopyResult::Refused:
        qWarning("Marivo: %s is not used (not a plain file of this user); settings go to %s",
                 qPrintable(beside), qPrintable(mine));
        break;
    case Platform::CopyResult::Failed:
        qWarning("Marivo: cannot copy %s to %s", qPrintable(beside), qPrintable(mine));
        break;
    case Platform::CopyResult::Copied:
        qWarning("Marivo: the program's folder is not this user's alone: %s copied to %s, which "
                 "holds the settings from now on",
                 qPrintable(beside), qPrintable(mine));
        break;
    }
}

// The program's own folder keeps the settings only when it is the user's own copy: not a
// system-wide installation (run with rights to write into its folder, or under Wine, where
// everyone may, it would share one file among all users and leave it behind when uninstalled),
// nobody else may plant or replace files there (a link named Marivo.ini would have this user
// write over a file of their own), and the process may create files there. Otherwise the
// user's folder. Chosen once: every window of the process must use the same file.
const QString& processDirectory()
{
    static const QString directory = [] {
        const QString beside = QCoreApplication::applicationDirPath();
        if (!isInstalledCopy(beside) && Platform::isPrivateFolder(beside.toStdWString()) &&
            isWritableFolder(beside))
            return beside;
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(user);
        takeOverFileBeside(beside, user);
        return user;
    }();
    return directory;
}

} // namespace

CSettingsFile::CSettingsFile() : filePath(directory() + QStringLiteral("/Marivo.ini")) {}

CSettingsFile::CSettingsFile(const QString& path) : filePath(path) {}

CSettingsFile::~CSettingsFile()
{
    for (const QString& flag : qAsConst(flagsHeld))
        CRunFlagLocks::release(filePath, flag);
}

QString CSettingsFile::directory()
{
    return chosenDirectory().isEmpty() ? processDirectory() : chosenDirectory();
}

void CSettingsFile::setDirectory(const QString& directory)
{
    chosenDirectory() = directory;
}

QVariantMap CSettingsFile::read() const
{
    QVariantMap values;
    const CIniFile file(filePath);
    for (const CSetting& setting : CSettingsTable::all())
        values.insert(setting.key, file.isMissing() ? setting.byDefault
                                                    : setting.fromFile(file.value(setting.key)));
    return values;
}

bool CSettingsFile::write(const QVariantMap& values) const
{
    QMap<QString, QByteArray> texts;
    const CIniFile file(filePath);
    for (const CSetting& setting : CSettingsTable::all()) {
        const auto value = values.constFind(setting.key);
        if (value == values.constEnd())
            continue;
        // A setting of the saver nobody chose stays out of the file: a file written by a scene
        // holds the scene's settings, as it always did.
        const bool chosen = setting.owner == CSetting::Scene || file.has(setting.key) ||
                            setting.fromFile(*value) != setting.byDefault;
        if (chosen)
            texts.insert(setting.key, setting.toFile(*value));
    }
    return CIniFile::write(filePath, texts);
}

void CSettingsFile::writeRunFlag(const QString& flag, bool value, const QVariantMap& settings)
{
    if (value && !flagsHeld.contains(flag)) {
        // A true that no lock proves would mislead every reader of the file: it is not written.
        if (!CRunFlagLocks::hold(filePath, flag))
            return;
        flagsHeld << flag;
    }
    if (!value && flagsHeld.removeAll(flag) > 0) {
        CRunFlagLocks::release(filePath, flag);
        // Another window of this process still shows (a screen of the saver that went away
        // while the others stay): the file goes on saying so.
        if (CRunFlagLocks::heldHere(filePath, flag))
            return;
    }
    if (!QFile::exists(filePath))
        write(settings);
    CIniFile::write(filePath, {{flag, CIniFile::encoded(value)}});
}

// A flag left true in the file by a process that was killed means nothing; with several holders
// the flag counts until the last lets it go.
bool CSettingsFile::readRunFlag(const QString& flag) const
{
    return CRunFlagLocks::isHeld(filePath, flag);
}
