#ifndef QTHACKSEA_H
#define QTHACKSEA_H

#include "app/QtEmbeddedSea.h"
#include "render/view/CRunFlag.h"

class QSocketNotifier;

namespace Platform {
struct Watch;
}

// The scene inside a window a screensaver daemon lends us (or the root window), given by its
// native id. Fills the window and follows its size, holds the saver's run flag while it runs so
// that a preview closes, leaves every input to the daemon and closes when the window goes away.
class QtHackSea : public QtEmbeddedSea
{
    Q_OBJECT

public:
    explicit QtHackSea(Platform::WindowHandle window, QWidget* parent = nullptr);
    ~QtHackSea() override;

private slots:
    void slotWatch();

private:
    void startWatch();

    CRunFlag m_runFlag{this, CRunFlag::Saver};
    Platform::Watch* watch = nullptr;
    QSocketNotifier* notifier = nullptr;
};

#endif
