/*
 * Compares and averages colours, reads settings files and test data, and runs or ends other
 * programs for the tests. Failed reads come back empty, so a caller that must tell them from an
 * empty file has to check for itself. MARIVO_SOURCE_DIR is joined to the paths at compile time and
 * must be a string literal.
 */
#include "tests/support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>

#include <cstdlib>

namespace TestSupport {

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor meanColor(const QImage& image, int x, int y, int radius)
{
    long r = 0, g = 0, b = 0, count = 0;
    for (int j = y - radius; j <= y + radius; ++j) {
        for (int i = x - radius; i <= x + radius; ++i) {
            // Pixels outside the image are left out of the count too: radius 1 around (0, 0)
            // averages four pixels, not nine.
            if (!image.valid(i, j))
                continue;
            const QColor c = image.pixelColor(i, j);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++count;
        }
    }
    // The whole square lay outside the image; the invalid colour also avoids dividing by zero.
    if (count == 0)
        return QColor();
    return QColor(int(r / count), int(g / count), int(b / count));
}

QString dataFile(const QString& name)
{
    return QStringLiteral(MARIVO_SOURCE_DIR "/tests/data/") + name;
}

QStringList keysIn(const QString& iniPath)
{
    return sorted(QSettings(iniPath, QSettings::IniFormat).allKeys());
}

QStringList sorted(QStringList keys)
{
    // Sorts the by-value copy, so the caller's list keeps its order. Capitals come before small
    // letters.
    keys.sort();
    return keys;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool xdotool(const QStringList& args)
{
    const int code = QProcess::execute(QStringLiteral("xdotool"), args);
    if (code != 0)
        qWarning("xdotool %s: %s", qPrintable(args.join(QLatin1Char(' '))),
                 code == -2   ? "did not start"
                 : code == -1 ? "crashed"
                              : "failed");
    return code == 0;
}

void endProcess(QProcess& p)
{
    // waitForFinished() returns false for a process that has already ended, so that case leaves
    // here.
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (p.waitForFinished(5000))
        return;
    p.kill();
    p.waitForFinished(5000);
}

QByteArray defaultsWith(const QStringList& changes)
{
    QFile f(QStringLiteral(MARIVO_SOURCE_DIR "/tests/data/defaults.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& change : changes) {
        // The equals sign stays in the key, so "Size=3" replaces "Size=1" but not "SizeMax=9". A
        // key the file does not hold changes nothing.
        const QString key = change.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        for (QString& line : lines) {
            if (line.startsWith(key))
                line = change;
        }
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

} // namespace TestSupport
