#ifndef CTRIGTABLE_H
#define CTRIGTABLE_H

#include <array>

#include <cmath>

// One full turn of the cosine or the sine in 3600 steps of a tenth of a degree. The sea and
// the tornado read every cosine and sine through lookup() instead of the maths library.
class CTrigTable
{
public:
    enum Function { Cosine, Sine };

    static constexpr int Size = 3600;
    // 2 pi to eleven decimals: the step is Turn / Size radians, for building and looking up.
    static constexpr double Turn = 6.28318530718;

    explicit CTrigTable(Function function);
    CTrigTable(const CTrigTable&) = delete;
    CTrigTable& operator=(const CTrigTable&) = delete;

    // angle in radians; always returns one of the table's entries.
    double lookup(const double& angle) const { return table[index(angle)]; }
    double entry(int i) const { return table[i]; }
    // values[i] = lookup(angles[i]) for i < count, the steps worked out for many angles at once.
    void lookupMany(const double* angles, double* values, int count) const;

    // The step at or just below the angle, wrapped to one turn; an angle of 0 (and a negative
    // angle closer to 0 than one step) reads the last entry.
    static int index(double angle)
    {
        // Below 2^31 in size the conversion to int truncates towards zero by itself.
        const double t = angle * Size / Turn;
        if (!(std::fabs(t) < 2147483648.0))
            return indexOfHugeAngle(angle);
        const int steps = static_cast<int>(t);
        if (angle > 0.0)
            return steps % Size;
        return Size - 1 + steps % Size;
    }

private:
    static int indexOfHugeAngle(double angle);

    std::array<double, Size> table{};
};

#endif
