/*
 * Keeps QtSea's settings directory on a temporary folder while a case runs; the directory is a
 * static setting of QtSea, so scene() sets it again before making a scene.
 */
#include "tests/support/SettingsFolder.h"

#include "render/view/QtSea.h"

#include <QDebug>
#include <QFile>

SettingsFolder::SettingsFolder()
{
    QtSea::setSettingsDirectory(dir.path());
}

SettingsFolder::~SettingsFolder()
{
    QtSea::setSettingsDirectory(QString());
}

QString SettingsFolder::ini() const
{
    return dir.filePath(QStringLiteral("Marivo.ini"));
}

bool SettingsFolder::write(const QByteArray& text) const
{
    if (!dir.isValid()) {
        qWarning().noquote() << "no settings folder:" << dir.errorString();
        return false;
    }
    QFile f(ini());
    // flush() is checked too, because write() may only fill a buffer and report success before the
    // disk refuses the bytes.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush()) {
        qWarning().noquote() << "cannot write" << ini() << "-" << f.errorString();
        return false;
    }
    return true;
}

std::unique_ptr<QtSea> SettingsFolder::scene() const
{
    QtSea::setSettingsDirectory(dir.path());
    return std::make_unique<QtSea>();
}
