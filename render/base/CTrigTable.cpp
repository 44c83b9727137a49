#include "render/base/CTrigTable.h"

#include <algorithm>
#include <cmath>

CTrigTable::CTrigTable(Function function)
{
    for (int i = 0; i < Size; ++i) {
        const double x = static_cast<double>(i) * Turn / Size;
        table[i] = function == Cosine ? std::cos(x) : std::sin(x);
    }
}

// The same rule as index(), split into loops the compiler can run on several angles at once:
// first the scaled angles and whether all of them are within the plain range, then the steps.
void CTrigTable::lookupMany(const double* angles, double* values, int count) const
{
    constexpr int Chunk = 128;
    for (int start = 0; start < count; start += Chunk) {
        const int n = std::min(Chunk, count - start);
        const double* angle = angles + start;
        double* value = values + start;
        double scaled[Chunk];
        bool plain = true;
        for (int i = 0; i < n; ++i) {
            scaled[i] = angle[i] * Size / Turn;
            plain = plain & (std::fabs(scaled[i]) < 2147483648.0);
        }
        if (!plain) {
            for (int i = 0; i < n; ++i)
                value[i] = lookup(angle[i]);
            continue;
        }
        int step[Chunk];
        for (int i = 0; i < n; ++i)
            step[i] = static_cast<int>(scaled[i]) % Size;
        for (int i = 0; i < n; ++i)
            value[i] = table[angle[i] > 0.0 ? step[i] : Size - 1 + step[i]];
    }
}

// Angles that have grown for days (or are not finite) no longer fit a 32-bit step count; they
// are first brought back within one turn, so the result stays an entry of the table.
int CTrigTable::indexOfHugeAngle(double angle)
{
    return index(std::isfinite(angle) ? std::fmod(angle, Turn) : 0.0);
}
