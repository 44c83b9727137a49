#include "render/CSettingsFile.h"

#include "app/platform.h"
#include "render/CIniGuard.h"
#include "render/CRunFlagLocks.h"
#include "render/CSettingsTable.h"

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

// Whether this program runs from the folder the Windows installer registered.
bool isInstalledCopy(const QString& programFolder)
{
    const QString registered = QString::fromStdWString(Platform::installedFolder());
    if (registered.isEmpty())
        return false;
    const QString a = QFileInfo(registered).canonicalFilePath();
    return !a.isEmpty() &&
           a.compare(QFileInfo(programFolder).canonicalFilePath(), Qt::CaseInsensitive) == 0;
}

// A system-wide installation still keeps settings and run flags, in the user's folder. An
// installed copy always uses the user's folder: run with rights to write into its folder (or
// under Wine, where everyone may), it would share one file among all users and leave it behind
// when uninstalled. Chosen once: every window of the process must use the same file.
const QString& processDirectory()
{
    static const QString directory = [] {
        const QString beside = QCoreApplication::applicationDirPath();
        if (!isInstalledCopy(beside) && isWritableFolder(beside))
            return beside;
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(user);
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
    const CIniGuard file(filePath);
    if (file.isMissing()) {
        for (const CSetting& setting : CSettingsTable::all())
            values.insert(setting.key, setting.byDefault);
        return values;
    }
    QStringList keys;
    for (const CSetting& setting : CSettingsTable::all())
        keys << setting.key;
    const QVariantMap stored = file.values(keys);
    for (const CSetting& setting : CSettingsTable::all())
        values.insert(setting.key, setting.fromFile(stored.value(setting.key)));
    return values;
}

void CSettingsFile::write(const QVariantMap& values) const
{
    QVariantMap written;
    for (const CSetting& setting : CSettingsTable::all()) {
        const auto value = values.constFind(setting.key);
        if (value != values.constEnd())
            written.insert(setting.key, *value);
    }
    CIniGuard::write(filePath, written);
}

void CSettingsFile::writeRunFlag(const QString& flag, bool value, const QVariantMap& settings)
{
    if (value && !flagsHeld.contains(flag)) {
        CRunFlagLocks::hold(filePath, flag);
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
    CIniGuard::write(filePath, {{flag, value}});
}

// A flag left true in the file by a process that was killed means nothing; with several holders
// the flag counts until the last lets it go.
bool CSettingsFile::readRunFlag(const QString& flag) const
{
    return CRunFlagLocks::isHeld(filePath, flag);
}
