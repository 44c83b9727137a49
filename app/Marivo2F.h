#ifndef MARIVO2F_H
#define MARIVO2F_H

#include "app/QtEmbeddedSea.h"
#include "render/CRunFlag.h"

// The live preview inside a window of the screensaver host, given by its native handle.
// Marks "2F", fills the host's client area once, and closes when the host goes away or sends
// a system command, or when a full-screen saver ("1F") or the settings dialog ("3F") runs.
class Marivo2F : public QtEmbeddedSea
{
    Q_OBJECT

public:
    Marivo2F(const int& handle, QWidget* parent = nullptr);
    ~Marivo2F() override;

private slots:
    void slotTimer();

private:
    CRunFlag m_runFlag{this, QStringLiteral("2F")};
};

#endif
