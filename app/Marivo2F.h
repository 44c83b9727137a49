#ifndef MARIVO2F_H
#define MARIVO2F_H

#include "render/QtSea.h"

// The live preview inside a window of the screensaver host, given by its native handle.
// Marks "2F", fills the host's client area once, and closes when the host goes away or sends
// a system command, or when a full-screen saver ("1F") or the settings dialog ("3F") runs.
class Marivo2F : public QtSea
{
    Q_OBJECT

public:
    Marivo2F(const int& handle, QWidget* parent = nullptr);
    ~Marivo2F() override;

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private slots:
    void slotTimer();

private:
    int host = 0;
};

#endif
