#ifndef INVOCATION_H
#define INVOCATION_H

#include "platform/windowing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The command line, read once, for the platform step before Qt's application object exists and
// for the run itself. Qt's own options are left out as Qt takes them out of argv, with their
// values; the first argument left chooses the run mode and the one after it names the window.
// The daemon's options (--root, --window-id ID) are spelt exactly, the other switches (/s, /p
// HANDLE) ignore case; anything else is the settings dialog.
class Invocation
{
public:
    enum class Mode { Settings, FullScreen, Preview, HackWindow, HackRoot };

    // The raw command line, the program first.
    explicit Invocation(const QStringList& arguments);
    Invocation(int argc, char** argv);

    Mode mode() const { return m_mode; }
    // What is left once Qt's options are out, the program first.
    const QStringList& arguments() const { return m_left; }
    // The argument after the mode's switch; null when there is none.
    const QString& handleText() const { return m_handleText; }
    // The preview's host: the handle read as a signed 32-bit decimal, 0 when it is none.
    int previewHandle() const;
    // The window of --window-id: hexadecimal after "0x", decimal otherwise, at most 0xFFFFFFFF;
    // 0 when the text is no such number.
    Platform::WindowHandle windowId() const;
    // The X display Qt's -display option names; null when none does.
    const QByteArray& display() const { return m_display; }

    // Before the application object exists: chooses Qt's platform for the mode, and for the
    // full-screen saver covers the screens in black until its windows show. False when the mode
    // cannot run (no X display for a foreign window); it has said why on stderr.
    bool preparePlatform();
    // Runs the mode in the application object made since; returns the exit code.
    int run();
    // The preview inside the window handle until it closes, once the handle has been read and
    // its window found.
    static int showPreview(int handle);

private:
    struct EndCover
    {
        void operator()(Platform::Cover* cover) const { Platform::endCover(cover); }
    };

    int runFullScreen();
    static void swapWithoutWaiting();
    int runPreview() const;
    int runHack() const;
    int runSettings() const;
    static bool hackShowsScene(Platform::WindowHandle window);

    Mode m_mode = Mode::Settings;
    QString m_switch;
    QString m_handleText;
    QByteArray m_display;
    QStringList m_left;
    // The full-screen saver's early black, from preparePlatform until the run takes it over.
    std::unique_ptr<Platform::Cover, EndCover> m_cover;
};

#endif
