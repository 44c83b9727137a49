/*
 * Turns a scene's run flag on and off through a borrowed pointer.
 */
#include "render/CRunFlag.h"

#include "render/QtSea.h"

CRunFlag::CRunFlag(QtSea* scene, const QString& flag) : m_scene(scene), m_flag(flag)
{
    m_scene->writeRunFlag(m_flag, true);
}

CRunFlag::~CRunFlag()
{
    // The scene must still be alive here.
    m_scene->writeRunFlag(m_flag, false);
}
