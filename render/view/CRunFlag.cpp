/*
 * Raises a run flag through the scene on construction and lowers it on destruction, so the scene,
 * which is not owned, must outlive this object.
 */
#include "render/view/CRunFlag.h"

#include "render/view/QtSea.h"

QString CRunFlag::key(Flag flag)
{
    switch (flag) {
    case Saver:
        return QStringLiteral("1F");
    case Preview:
        return QStringLiteral("2F");
    case Dialog:
        return QStringLiteral("3F");
    }
    return QString();
}

CRunFlag::CRunFlag(QtSea* scene, Flag flag) : m_scene(scene), m_flag(key(flag))
{
    m_scene->writeRunFlag(m_flag, true);
}

CRunFlag::~CRunFlag()
{
    m_scene->writeRunFlag(m_flag, false);
}
