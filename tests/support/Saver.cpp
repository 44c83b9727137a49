/*
 * Copies the program into a temporary folder, runs it from there and reads back what it left in
 * its settings file. install() has to succeed before start(), which runs the copy. Both processes
 * work on the same folder, so they share one settings file.
 */
#include "tests/support/Saver.h"

#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QDebug>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

bool Saver::install(const QByteArray& ini)
{
    if (!dir.isValid()) {
        qWarning().noquote() << "no folder for the program:" << dir.errorString();
        return false;
    }
    QFile program(QStringLiteral(MARIVO_EXECUTABLE));
    if (!program.copy(path())) {
        qWarning().noquote() << "cannot copy" << program.fileName() << "to" << path() << "-"
                             << program.errorString();
        return false;
    }
    if (ini.isEmpty())
        return true;
    QFile f(iniPath());
    // Writes are buffered, so without the flush a full disk would go unnoticed here.
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size() || !f.flush()) {
        qWarning().noquote() << "cannot write" << iniPath() << "-" << f.errorString();
        return false;
    }
    return true;
}

Saver::~Saver()
{
    // This runs before the members are destroyed, so the processes are ended before dir removes
    // the folder they run from.
    for (QProcess* p : {&process, &second})
        TestSupport::endProcess(*p);
}

QString Saver::path() const
{
    return dir.filePath(QStringLiteral("Marivo"));
}

QString Saver::iniPath() const
{
    return dir.filePath(QStringLiteral("Marivo.ini"));
}

void Saver::start(QProcess& p, const QStringList& args, const QString& screensaverWindow,
                  bool displayOption)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tests may themselves run with this variable set, and the program must not inherit it.
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    if (!screensaverWindow.isEmpty())
        env.insert(QStringLiteral("XSCREENSAVER_WINDOW"), screensaverWindow);
    QStringList all = args;
    if (displayOption) {
        // DISPLAY has to be read before it is removed below.
        all = QStringList{QStringLiteral("-display"), env.value(QStringLiteral("DISPLAY"))} + args;
        env.remove(QStringLiteral("DISPLAY"));
    }
    p.setProcessEnvironment(env);
    p.start(path(), all);
}

QString Saver::flag(const QString& name) const
{
    return QSettings(iniPath(), QSettings::IniFormat).value(name).toString();
}

QStringList Saver::keys() const
{
    return TestSupport::keysIn(iniPath());
}

quint32 Saver::window(XDisplay& x, int ms)
{
    quint32 found = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            const QVector<quint32> w = x.windowsOf(process.processId());
            // Each poll overwrites found; a process that ends without a window stops the wait with
            // 0.
            found = w.isEmpty() ? 0 : w.first();
            return found != 0 || process.state() == QProcess::NotRunning;
        },
        ms);
    return settled ? found : 0;
}
