#ifndef PULSESINK_H
#define PULSESINK_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private sound server with a null output for tests: started before the application so
// that the media framework plays into it, and its monitor recorded as 8 kHz mono samples.
class PulseSink
{
public:
    PulseSink();
    ~PulseSink();
    PulseSink(const PulseSink&) = delete;
    PulseSink& operator=(const PulseSink&) = delete;

    // PulseAudio and its clients are on the machine; when they are, a server that is not
    // running is a failure, not a reason to skip.
    bool isInstalled() const { return m_installed; }
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    // Bytes recorded so far; a mark for loudestSince().
    int mark();
    // Largest absolute sample recorded after the mark.
    int loudestSince(int mark);

private:
    QTemporaryDir m_runtime;
    QProcess m_server;
    QProcess m_recorder;
    QByteArray m_recorded;
    bool m_installed = false;
    bool m_running = false;
    QString m_error;
};

#endif
