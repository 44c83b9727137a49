#ifndef SEASHOT_H
#define SEASHOT_H

#include <QImage>
#include <QString>

// What a screenshot of one output shows of the saver, judged as a user would: covered whole
// (none of the colours the test session gives its bar and its other window), a dark sky above,
// the sea below, and the balloon round (its envelope's width over its height).
namespace SeaShot {

// Empty when the output shows the scene; otherwise what is wrong, for the failure message.
QString sceneProblem(const QImage& shot);

// Empty when the output shows black alone, edge to edge; otherwise what else shows.
QString blackProblem(const QImage& shot);

// Width over height of the balloon's envelope: its widest row of lit sky pixels, and the lit
// run of the column through that row's middle; 0 when no balloon is found.
double balloonRoundness(const QImage& shot);

// The fine detail of the lower quarter (a wire-frame sea's nearest lines): how far its pixels
// lie from the mean of their 2 x 2 block, over their brightness. Near 1 for lines one device
// pixel wide; a frame drawn at half the resolution and scaled up keeps little of it (about 0.2
// when scaled up smoothly, 0 when each pixel is doubled).
double fineDetail(const QImage& shot);

} // namespace SeaShot

#endif
