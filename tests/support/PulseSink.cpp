/*
 * Runs a private PulseAudio server with a null sink and records what is played into it, so that a
 * test can measure sound without hardware. The constructor starts the server, waits until it
 * answers and then starts the recorder. A test takes a position with mark(), plays something and
 * asks loudestSince() for the peak after that position. Both append to the same recording, which
 * is never trimmed, so earlier marks stay valid.
 */
#include "tests/support/PulseSink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

// Each early return leaves its reason in m_error; m_running is set only once the server answers
// and the recorder has started.
PulseSink::PulseSink()
{
    for (const char* program : {"pulseaudio", "pactl", "parec"}) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            m_error = QString::fromLatin1(program) + " is not installed";
            return;
        }
    }
    m_installed = true;
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Set in this process before anything starts, so that the server, pactl, parec and the test's
    // own sound client inherit the same private directory and meet there.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("PULSE_RUNTIME_PATH", (m_runtime.path() + "/pulse").toLocal8Bit());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // With -n no default configuration is loaded, only the two modules named here. Staying in the
    // foreground keeps the server a direct child that m_server can watch and stop.
    m_server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                  "--use-pid-file=no", "-L", "module-null-sink sink_name=test",
                                  "-L", "module-native-protocol-unix", "--log-target=stderr"});
    if (!m_server.waitForStarted(5000)) {
        m_error = "pulseaudio did not start";
        return;
    }
    // The server is ready once a client can talk to it.
    QElapsedTimer t;
    t.start();
    bool ready = false;
    while (!ready && t.elapsed() < 10000 && m_server.state() == QProcess::Running) {
        // This is both the probe and the setup: once it succeeds, clients that name no sink play
        // into the recorded one.
        ready = QProcess::execute("pactl", {"set-default-sink", "test"}) == 0;
        // Also notices a server that has exited: without an event loop only the waits do.
        if (!ready)
            m_server.waitForFinished(100);
    }
    if (!ready) {
        // Without an event loop the server's output only arrives through the waits.
        if (m_server.state() == QProcess::Running) {
            m_error = "pulseaudio did not answer within 10 s: ";
            m_server.waitForReadyRead(100);
        } else {
            m_server.waitForFinished(1000);
            m_error = QString("pulseaudio exited with code %1: ").arg(m_server.exitCode());
        }
        m_error += QString::fromLocal8Bit(m_server.readAll()).trimmed();
        return;
    }
    // The monitor carries what the sink plays. One sample is two bytes, so a second of sound is
    // 16000 bytes.
    m_recorder.start("parec", {"-d", "test.monitor", "--format=s16le", "--channels=1",
                               "--rate=8000", "--latency-msec=20"});
    if (!m_recorder.waitForStarted(5000)) {
        m_error = "parec did not start";
        return;
    }
    m_running = true;
}

PulseSink::~PulseSink()
{
    m_recorder.kill();
    m_recorder.waitForFinished(2000);
    m_server.terminate();
    if (!m_server.waitForFinished(3000)) {
        m_server.kill();
        m_server.waitForFinished(2000);
    }
}

// The server's output pipe is read as the test goes, so that a talkative server never blocks
// on a full pipe.
void PulseSink::readServerOutput()
{
    if (m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(0);
    m_serverOutput += m_server.readAll();
}

QString PulseSink::serverState()
{
    readServerOutput();
    const QString state =
        m_server.state() == QProcess::Running
            ? QStringLiteral("the sound server runs")
            : QString("the sound server has ended (exit status %1, code %2)")
                  .arg(m_server.exitStatus() == QProcess::NormalExit ? "normal" : "crashed")
                  .arg(m_server.exitCode());
    return state + "; it said:\n" + QString::fromLocal8Bit(m_serverOutput).trimmed();
}

int PulseSink::mark()
{
    readServerOutput();
    m_recorder.waitForReadyRead(50);
    m_recorded += m_recorder.readAllStandardOutput();
    // Rounded down to a whole sample: with 4801 bytes recorded the mark is 4800, so reading from
    // it starts at a low byte.
    return m_recorded.size() & ~1;
}

// Scans again from the mark on each call, so it can be polled while sound plays and its result for
// one mark never falls. It returns 0 if nothing has arrived since.
int PulseSink::loudestSince(int mark)
{
    m_recorder.waitForReadyRead(50);
    m_recorded += m_recorder.readAllStandardOutput();
    int loudest = 0;
    for (int i = mark; i + 1 < m_recorded.size(); i += 2) {
        // The low byte comes first: 0x00 0x80 gives -32768. Widening to int before abs lets that
        // become 32768, which a qint16 cannot hold.
        const qint16 s = qint16(quint8(m_recorded[i]) | (quint8(m_recorded[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(int(s)));
    }
    return loudest;
}
