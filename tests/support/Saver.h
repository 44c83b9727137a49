#ifndef SAVER_H
#define SAVER_H

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class XDisplay;

// The real executable copied into a fresh folder, with a settings file of the case's own beside
// it, and the processes a case starts from there (two at most: a saver and a preview, say).
// Processes still running when the case ends are stopped (TestSupport::endProcess).
class Saver
{
public:
    Saver() = default;
    ~Saver();
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // Copies the program into the folder, with ini beside it (an empty ini leaves the folder
    // without a settings file). False, with a warning that says why, when the copy or the file
    // could not be made whole: the case cannot go on.
    [[nodiscard]] bool install(const QByteArray& ini);

    QString path() const;
    QString iniPath() const;

    // Starts p with args. The daemon's variable is set to screensaverWindow, or unset when that
    // is empty; with displayOption the display is named by Qt's -display option instead of
    // DISPLAY, which is unset.
    void start(QProcess& p, const QStringList& args, const QString& screensaverWindow = QString(),
               bool displayOption = false);
    void start(const QStringList& args) { start(process, args); }

    bool finishes(int ms) { return process.waitForFinished(ms); }
    int exitCode() const { return process.exitCode(); }
    bool crashed() const { return process.exitStatus() != QProcess::NormalExit; }
    QByteArray errors() { return process.readAllStandardError(); }

    // A run flag or setting as the file holds it now ("" when absent), and every key it holds,
    // sorted.
    QString flag(const QString& name) const;
    QStringList keys() const;

    // The first viewable top-level window of process, once it has one (0 if it ends first or
    // none comes within ms).
    quint32 window(XDisplay& x, int ms = 10000);

    QTemporaryDir dir;
    QProcess process;
    QProcess second;
};

#endif
