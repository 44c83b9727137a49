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
    // Whether the server still runs (or how it ended) and what it has said so far: for the
    // message of a case that failed while it should have been playing.
    QString serverState();

    // Bytes recorded so far; a mark for loudestSince().
    int mark();
    // Largest absolute sample recorded after the mark.
    int loudestSince(int mark);

private:
    void readServerOutput();

    QTemporaryDir m_runtime;
    QProcess m_server;
    QProcess m_recorder;
    QByteArray m_recorded;
    QByteArray m_serverOutput;
    bool m_installed = false;
    bool m_running = false;
    QString m_error;
};

#endif
