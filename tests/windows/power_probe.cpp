// The full-screen saver's window with the display turned off and on again, run from the
// unpacked package: the console display-state notification is sent, within this process, to the
// window the program keeps for it, as the system would send it. While the display is off the
// saver draws no frame; once it is on again it goes on drawing.
#include "app/Marivo1F.h"
#include "tests/windows/report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// GUID_CONSOLE_DISPLAY_STATE.
const GUID displayStateSetting = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// Sends the notification the system sends when the display goes off (0) or on (1).
bool sendDisplayState(DWORD state)
{
    HWND watcher = FindWindowExW(HWND_MESSAGE, nullptr, L"MarivoDisplayPower", nullptr);
    if (!watcher)
        return false;
    char buffer[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
    setting->PowerSetting = displayStateSetting;
    setting->DataLength = sizeof(DWORD);
    std::memcpy(setting->Data, &state, sizeof(state));
    SendMessageW(watcher, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                 reinterpret_cast<LPARAM>(buffer));
    return true;
}

// Serves events for ms milliseconds, or until done() says so.
template <typename Done> bool serve(int ms, Done done)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Report report("power_probe");
    QTemporaryDir dir;
    QtSea::setSettingsDirectory(dir.path());
    Marivo1F saver(nullptr);
    saver.setGeometry(0, 0, 320, 240);
    saver.show();
    int frames = 0;
    QObject::connect(&saver, &QtWidgetGL::drawEvent, [&] { ++frames; });

    report.check("the saver draws while the display is on",
                 serve(20000, [&] { return frames >= 3; }) ? "" : "no frames");
    report.check("the program keeps a window for the display state",
                 sendDisplayState(0) ? "" : "no window of the class MarivoDisplayPower");
    // A frame already under way may end; after that, two seconds without any.
    serve(200, [] { return false; });
    const int off = frames;
    serve(2000, [] { return false; });
    report.check("no frame while the display is off",
                 frames == off ? "" : std::to_string(frames - off) + " frames drawn");
    sendDisplayState(1);
    report.check("frames again once the display is on",
                 serve(20000, [&] { return frames >= off + 3; }) ? "" : "no frames");
    return report.finish();
}
