#include "render/CTrigTable.h"

#include <cmath>

CTrigTable::CTrigTable(Function function) : table(Size)
{
    for (int i = 0; i < Size; ++i) {
        const double x = static_cast<double>(i) * Turn / Size;
        table[i] = function == Cosine ? std::cos(x) : std::sin(x);
    }
}

// The step at or just below the angle, wrapped to one turn; an angle of 0 (and a negative
// angle closer to 0 than one step) reads the last entry.
int CTrigTable::index(double angle)
{
    double t = std::trunc(angle * Size / Turn);
    // Angles that have grown for days (or are not finite) no longer fit a 32-bit step count;
    // they are first brought back within one turn, so the result stays an entry of the table.
    if (!(std::fabs(t) < 2147483648.0)) {
        angle = std::isfinite(angle) ? std::fmod(angle, Turn) : 0.0;
        t = std::trunc(angle * Size / Turn);
    }
    const int steps = static_cast<int>(t);
    if (angle > 0.0)
        return steps % Size;
    return Size - 1 + steps % Size;
}
