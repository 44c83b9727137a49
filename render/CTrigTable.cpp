#include "render/CTrigTable.h"

#include <cmath>

CTrigTable::CTrigTable(Function function)
{
    for (int i = 0; i < Size; ++i) {
        const double x = static_cast<double>(i) * Turn / Size;
        table[i] = function == Cosine ? std::cos(x) : std::sin(x);
    }
}

// Angles that have grown for days (or are not finite) no longer fit a 32-bit step count; they
// are first brought back within one turn, so the result stays an entry of the table.
int CTrigTable::indexOfHugeAngle(double angle)
{
    return index(std::isfinite(angle) ? std::fmod(angle, Turn) : 0.0);
}
