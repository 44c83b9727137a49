#include "tests/support/SettingsFolder.h"

#include "render/QtSea.h"

#include <QFile>

SettingsFolder::SettingsFolder(const QByteArray& ini)
{
    QtSea::setSettingsDirectory(dir.path());
    if (!ini.isEmpty())
        write(ini);
}

SettingsFolder::~SettingsFolder()
{
    QtSea::setSettingsDirectory(QString());
}

QString SettingsFolder::ini() const
{
    return dir.filePath(QStringLiteral("Marivo.ini"));
}

void SettingsFolder::write(const QByteArray& text) const
{
    QFile f(ini());
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

std::unique_ptr<QtSea> SettingsFolder::scene() const
{
    QtSea::setSettingsDirectory(dir.path());
    return std::make_unique<QtSea>();
}
