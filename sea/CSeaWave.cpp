/*
 * Picks a wave's shape and centre at random, then turns the distance stored for a grid point into
 * a height, so a height costs a cosine lookup but no square root. Time enters through advance()
 * alone, which shifts the phase, so the distances hold for as long as the points keep their x and
 * y.
 */
#include "sea/CSeaWave.h"

#include "render/base/CTrigTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CSeaWave::CSeaWave(const CTrigTable* cosTable, const QVector<double>& grid) : m_cosTable(cosTable)
{
    m_phase = (std::rand() % 1000) * 0.001 * CTrigTable::Turn;
    m_amplitude = (std::rand() % 1000) * 0.01 + 0.4;
    // Lies between 0.02 and about 1.52: the amplitude is at least 0.4, and its share keeps the
    // wave number above zero.
    m_waveNumber = (std::rand() % 1000) * 0.001 + 0.05 * m_amplitude;
    m_centerX = (std::rand() % 200) - 100;
    m_centerY = (std::rand() % 200) - 100;

    // Three doubles a point: 30000 values make 10000 points and a side of 100.
    const int side = static_cast<int>(std::sqrt(grid.size() / 3.0));
    m_distances.clear();
    m_distances.reserve(side * side);
    for (int i = 0; i < side; ++i) {
        for (int n = side * i; n < side * (i + 1); ++n) {
            const double dx = grid[3 * n] - m_centerX;
            const double dy = grid[3 * n + 1] - m_centerY;
            m_distances.append(std::sqrt(dx * dx + dy * dy));
        }
    }
}

double CSeaWave::height(const int& n) const
{
    return m_amplitude * m_cosTable->lookup(m_waveNumber * m_distances[n] + m_phase);
}

// The same sum as height() point by point, with the wave's numbers and table held for the run.
void CSeaWave::addHeights(int first, int count, double* sums) const
{
    constexpr int Chunk = 128;
    const double* __restrict distance = m_distances.constData() + first;
    double* __restrict sum = sums;
    const double amplitude = m_amplitude;
    const double waveNumber = m_waveNumber;
    const double phase = m_phase;
    for (int start = 0; start < count; start += Chunk) {
        // 300 points go as 128, 128 and 44, so the two buffers are never overrun.
        const int n = std::min(Chunk, count - start);
        double angle[Chunk];
        double cosine[Chunk];
        for (int i = 0; i < n; ++i)
            angle[i] = waveNumber * distance[start + i] + phase;
        m_cosTable->lookupMany(angle, cosine, n);
        for (int i = 0; i < n; ++i)
            sum[start + i] = sum[start + i] + amplitude * cosine[i];
    }
}

void CSeaWave::advance()
{
    m_phase += 0.1;
}
