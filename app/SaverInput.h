#ifndef SAVERINPUT_H
#define SAVERINPUT_H

#include <QtGlobal>

class QCursor;

// What every window of the full-screen saver shares, scene or black: the pointer it hides and
// the movements it counts before one ends the saver.
namespace SaverInput {

// No pointer over the saver's windows.
QCursor hiddenPointer();
// Counts a movement over any of the saver's windows; true from the twelfth on (the first eleven
// are the jitter of a pointer at rest).
bool movementEnds();
// Movements counted so far, over every window (wraps at 256).
quint8 moveCount();

} // namespace SaverInput

#endif
