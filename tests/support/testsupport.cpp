#include "tests/support/testsupport.h"

#include <QImage>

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
            if (!image.valid(i, j))
                continue;
            const QColor c = image.pixelColor(i, j);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++count;
        }
    }
    if (count == 0)
        return QColor();
    return QColor(int(r / count), int(g / count), int(b / count));
}

} // namespace TestSupport
