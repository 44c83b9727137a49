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

// Width over height of the balloon's envelope: its widest row of lit sky pixels, and the lit
// run of the column through that row's middle; 0 when no balloon is found.
double balloonRoundness(const QImage& shot);

// The share of the lit pixels of the lower quarter (a wire-frame sea's nearest lines) that lie
// in a fully lit 2 x 2 block: low for lines one device pixel wide, near 1 for lines drawn at
// half the resolution and scaled up.
double thickLineShare(const QImage& shot);

} // namespace SeaShot

#endif
