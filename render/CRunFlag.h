#ifndef CRUNFLAG_H
#define CRUNFLAG_H

#include <QString>

class QtSea;

// A run flag of a scene's settings file held true for as long as this object lives: written
// true when it is made and false when it is destroyed. As a member of a window it is set once
// the scene exists and cleared after the window's own destructor has run, before the scene goes.
class CRunFlag
{
public:
    CRunFlag(QtSea* scene, const QString& flag);
    ~CRunFlag();
    CRunFlag(const CRunFlag&) = delete;
    CRunFlag& operator=(const CRunFlag&) = delete;

private:
    QtSea* m_scene = nullptr;
    QString m_flag;
};

#endif
