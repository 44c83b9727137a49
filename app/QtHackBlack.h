#ifndef QTHACKBLACK_H
#define QTHACKBLACK_H

#include "platform/windowing.h"

#include <QWidget>

class QSocketNotifier;

// Hack mode in a daemon's window on a screen the settings leave out of the scene: a plain black
// child of that window, without GL, frames, sound or settings written. Like the scene there it
// fills the window and follows its size, leaves every input to the daemon and closes when the
// window goes away.
class QtHackBlack : public QWidget
{
    Q_OBJECT

public:
    explicit QtHackBlack(Platform::WindowHandle host, QWidget* parent = nullptr);
    ~QtHackBlack() override;

protected:
    void paintEvent(QPaintEvent* event) override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#else
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
#endif

private slots:
    void slotWatch();

private:
    void startWatch();
    void embedIntoHost();

    Platform::WindowHandle m_host = 0;
    Platform::Watch* watch = nullptr;
    QSocketNotifier* notifier = nullptr;
};

#endif
