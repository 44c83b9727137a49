#ifndef MIPMAPS_H
#define MIPMAPS_H

#include <QImage>
#include <QVector>

// The full chain of smaller copies of a picture, made on the CPU: the picture itself first,
// then each level half the one before in both directions (rounded down, at least 1), every
// pixel the mean of the 2x2 pixels it stands for (of the 2x1 or 1x2 where one side is already
// 1), down to 1x1. The picture is converted to RGBA8888 first; a null one gives no levels.
// GL's own generation costs a start about 50 ms on a software driver, this under a millisecond.
QVector<QImage> mipmapLevels(const QImage& picture);

#endif
