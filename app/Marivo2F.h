#ifndef MARIVO2F_H
#define MARIVO2F_H

#include "app/QtEmbeddedSea.h"
#include "render/view/CRunFlag.h"

// The live preview inside a window of the screensaver host, given by its native handle.
// Holds the preview's run flag, fills the host's client area once, and closes when the host goes
// away or sends a system command, or when a saver or the settings dialog holds its run flag.
class Marivo2F : public QtEmbeddedSea
{
    Q_OBJECT

public:
    Marivo2F(const int& handle, QWidget* parent = nullptr);
    ~Marivo2F() override;

private slots:
    void slotTimer();

private:
    CRunFlag m_runFlag{this, CRunFlag::Preview};
};

#endif
