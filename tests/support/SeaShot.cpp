#include "tests/support/SeaShot.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>

namespace {

bool isBarColour(QRgb p) // the test session's bar
{
    return qRed(p) > 240 && qGreen(p) < 16 && qBlue(p) > 240;
}

bool isOtherWindowColour(QRgb p) // the border of the other client's full-screen window
{
    return qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) > 240;
}

// The strongest channel, not an average, so a pure blue sea pixel (0, 0, 255) counts as 255 rather
// than 85.
int brightness(QRgb p)
{
    return std::max({qRed(p), qGreen(p), qBlue(p)});
}

bool litSky(QRgb p)
{
    return brightness(p) > 40;
}

// The run of lit pixels through (x, y) along one axis, bridging gaps of up to two pixels (dark
// letters and stripes of the envelope's picture).
int litRun(const QImage& shot, int x, int y, int dx, int dy)
{
    // The distance of the last lit pixel on each side, so dark pixels after it add nothing. With
    // offsets 1, 2 and 5 lit and 3 and 4 dark, the side ends at 5; three dark pixels in a row
    // would have ended it at 2.
    int ends[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const int step = side == 0 ? -1 : 1;
        int gap = 0;
        for (int i = 1;; ++i) {
            const int px = x + step * i * dx;
            const int py = y + step * i * dy;
            if (!shot.valid(px, py) || gap > 2)
                break;
            if (litSky(shot.pixel(px, py))) {
                ends[side] = i;
                gap = 0;
            } else {
                ++gap;
            }
        }
    }
    return ends[0] + ends[1] + 1;
}

} // namespace

namespace SeaShot {

QString sceneProblem(const QImage& shot)
{
    if (shot.isNull())
        return QStringLiteral("no screenshot");
    // The scan lines are read as QRgb below, which needs this format.
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    long bar = 0, other = 0, darkSky = 0, sky = 0;
    // The sea passes with a twentieth of its pixels lit and their mean blue at least 10 above
    // their mean red. Of 1000 pixels 50 must be lit, with a blue sum at least 500 above the red.
    // Comparing sums avoids dividing by a count of zero.
    long seaRed = 0, seaBlue = 0, sea = 0, seaLit = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            bar += isBarColour(line[x]);
            other += isOtherWindowColour(line[x]);
            // At a height of 1080 the sky is rows 0 to 269 and the sea rows 810 to 1079; the rows
            // between are checked only for the two foreign colours.
            if (y < h / 4) {
                ++sky;
                darkSky += brightness(line[x]) < 40;
            } else if (y >= h * 3 / 4) {
                ++sea;
                if (brightness(line[x]) <= 30)
                    continue;
                ++seaLit;
                seaRed += qRed(line[x]);
                seaBlue += qBlue(line[x]);
            }
        }
    }
    QString problem;
    if (bar > 0)
        problem += QStringLiteral(" the bar shows (%1 pixels);").arg(bar);
    if (other > 0)
        problem += QStringLiteral(" the other window shows (%1 pixels);").arg(other);
    if (darkSky * 10 < sky * 7)
        problem += QStringLiteral(" the sky is not dark (%1 of %2 pixels);").arg(darkSky).arg(sky);
    // Lit and blue, also as a wire frame's lines.
    if (seaLit * 20 < sea || seaBlue < seaRed + 10 * seaLit)
        problem += QStringLiteral(" no sea below (%1 of %2 pixels lit, mean red %3, blue %4);")
                       .arg(seaLit)
                       .arg(sea)
                       .arg(seaLit ? seaRed / seaLit : 0)
                       .arg(seaLit ? seaBlue / seaLit : 0);
    return problem.trimmed();
}

QString blackProblem(const QImage& shot)
{
    if (shot.isNull())
        return QStringLiteral("no screenshot");
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    long other = 0;
    QPoint first;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) == 0)
                continue;
            if (other++ == 0)
                first = QPoint(x, y);
        }
    }
    if (other == 0)
        return QString();
    return QStringLiteral("%1 pixels not black, the first at %2,%3: #%4")
        .arg(other)
        .arg(first.x())
        .arg(first.y())
        .arg(image.pixel(first) & 0xffffff, 6, 16, QLatin1Char('0'));
}

double balloonRoundness(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    // The upper half holds the sky; the widest lit run there is the envelope's equator. Rows are
    // read from the left, so each run is met at its left end.
    int bestY = -1, bestLeft = 0, bestWidth = 0;
    for (int y = 0; y < image.height() / 2; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!litSky(image.pixel(x, y)))
                continue;
            const int width = litRun(image, x, y, 1, 0);
            if (width > bestWidth) {
                bestWidth = width;
                bestY = y;
                bestLeft = x;
            }
            // A run of 5 from x = 10 covers 10 to 14; with the loop's own step the scan resumes at
            // 16, as 15 is known to be dark or outside.
            x += width;
        }
    }
    if (bestY < 0 || bestWidth < 8)
        return 0.0;
    const int middle = bestLeft + bestWidth / 2;
    // The column is followed beyond the upper half if it stays lit. The run counts its starting
    // pixel, so the height is at least 1 and the division holds.
    const int height = litRun(image, middle, bestY, 0, 1);
    return double(bestWidth) / height;
}

double fineDetail(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    long away = 0, lit = 0;
    // Blocks at even coordinates: those a frame of half the resolution fills pixel by pixel.
    for (int y = (image.height() * 3 / 4) & ~1; y + 1 < image.height(); y += 2) {
        const QRgb* upper = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* lower = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
        for (int x = 0; x + 1 < image.width(); x += 2) {
            // Four times each brightness, so that the mean stays whole.
            const int b[4] = {4 * brightness(upper[x]), 4 * brightness(upper[x + 1]),
                              4 * brightness(lower[x]), 4 * brightness(lower[x + 1])};
            const int mean = (b[0] + b[1] + b[2] + b[3]) / 4;
            for (int v : b) {
                away += std::abs(v - mean);
                lit += v;
            }
        }
    }
    return lit == 0 ? 0.0 : double(away) / lit;
}

} // namespace SeaShot
