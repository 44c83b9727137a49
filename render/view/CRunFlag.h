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
    // The run flags, each under its own key in the settings file.
    enum Flag {
        // "1F": a saver draws, the full-screen saver or hack mode. A preview gives way to it.
        Saver,
        // "2F": a preview draws inside the screensaver host's window.
        Preview,
        // "3F": the settings dialog is open. A preview gives way to it.
        Dialog,
    };

    // The flag's key in the settings file.
    static QString key(Flag flag);

    CRunFlag(QtSea* scene, Flag flag);
    ~CRunFlag();
    CRunFlag(const CRunFlag&) = delete;
    CRunFlag& operator=(const CRunFlag&) = delete;

private:
    QtSea* m_scene = nullptr;
    QString m_flag;
};

#endif
