/*
 * Converts the picture to RGBA8888 once, then halves the newest level until both sides are 1;
 * halved() relies on that four-byte format.
 */
#include "render/base/Mipmaps.h"

namespace {

QImage halved(const QImage& level)
{
    const int w = level.width();
    const int h = level.height();
    QImage next(qMax(1, w / 2), qMax(1, h / 2), QImage::Format_RGBA8888);
    // The second pixel of a pair: the next one, or the same where that side is 1 wide.
    const int dx = w > 1 ? 4 : 0;
    const qsizetype dy = h > 1 ? level.bytesPerLine() : 0;
    for (int y = 0; y < next.height(); ++y) {
        const uchar* top = level.constScanLine(qMin(2 * y, h - 1));
        uchar* out = next.scanLine(y);
        for (int x = 0; x < next.width(); ++x) {
            // At an odd width the last column is left out: 5 pixels give 2, from columns 0 to 3.
            const uchar* p = top + 8 * x;
            // Adding 2 before the division rounds to nearest: a sum of 7 gives 2, not 1.
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = uchar((p[c] + p[dx + c] + p[dy + c] + p[dy + dx + c] + 2) / 4);
        }
    }
    return next;
}

} // namespace

QVector<QImage> mipmapLevels(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QVector<QImage> levels{picture.convertToFormat(QImage::Format_RGBA8888)};
    while (levels.constLast().width() > 1 || levels.constLast().height() > 1)
        levels.append(halved(levels.constLast()));
    return levels;
}
