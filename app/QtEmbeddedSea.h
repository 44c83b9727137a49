#ifndef QTEMBEDDEDSEA_H
#define QTEMBEDDEDSEA_H

#include "platform/windowing.h"
#include "render/view/QtSea.h"

// The scene inside a foreign window (the host), given by its native handle: the preview inside
// the screensaver host, hack mode inside the daemon's window. Closes on the native events that
// end a child window there.
class QtEmbeddedSea : public QtSea
{
    Q_OBJECT

public:
    explicit QtEmbeddedSea(Platform::WindowHandle host, QWidget* parent = nullptr);
    ~QtEmbeddedSea() override;

    Platform::WindowHandle host() const { return m_host; }

protected:
    // Makes the window a child of the host and fits it to the host's client area. Outside a
    // host (none there, or one that refuses our window as its child) the scene would be a stray
    // frameless top-level window: it is never shown, closes at once, and this returns false.
    bool embedIntoHost();
    // The host's client area, from its top-left corner.
    void fitToHost();
    bool hostExists() const;
    // Also whether the display is on and the host, and every window it lives in, is shown.
    bool canBeSeen() const override;

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#else
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
#endif

private:
    Platform::WindowHandle m_host = 0;
};

#endif
