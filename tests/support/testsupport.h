#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

class QImage;
class QProcess;

namespace TestSupport {

// Colour of a pixel in a grabbed frame, with a readable form for failure messages.
QString describe(const QColor& c);
// True when every channel differs by at most tolerance.
bool near(const QColor& a, const QColor& b, int tolerance);
// Mean colour of a square of side 2 * radius + 1 around (x, y).
QColor meanColor(const QImage& image, int x, int y, int radius);

// A file of tests/data: settings files written by each build and by hand.
QString dataFile(const QString& name);
// The keys of a settings file, sorted; sorted(keys) puts a list to compare with them in order.
QStringList keysIn(const QString& iniPath);
QStringList sorted(QStringList keys);
// The whole file, or nothing when it cannot be read.
QByteArray fileBytes(const QString& path);
// Runs xdotool on the test's X server with the arguments; true when it succeeded, else the log
// says how it ended.
[[nodiscard]] bool xdotool(const QStringList& args);
// Ends p if it still runs: SIGTERM first, so that it can take its run flags down, then SIGKILL
// when it has not gone within a few seconds. Returns once it has ended.
void endProcess(QProcess& p);

// The stored defaults file (tests/data/defaults.ini) with the given "Key=value" lines in place of
// its own; empty when the file cannot be read.
QByteArray defaultsWith(const QStringList& changes);

} // namespace TestSupport

#endif
