#ifndef CSEAWAVE_H
#define CSEAWAVE_H

#include <QVector>

class CTrigTable;

// One circular travelling wave: amplitude * cos(waveNumber * distance + phase), with the
// distance from every grid point to the wave's centre computed once at construction.
class CSeaWave
{
public:
    // grid: the sea's points as x, y, z triples; read only here.
    CSeaWave(const CTrigTable* cosTable, const QVector<double>& grid);
    CSeaWave(const CSeaWave&) = delete;
    CSeaWave& operator=(const CSeaWave&) = delete;

    double height(const int& n) const;
    // Adds the heights at points [first, first + count) to sums[0 .. count).
    void addHeights(int first, int count, double* sums) const;
    void advance();

    double phase() const { return m_phase; }
    double amplitude() const { return m_amplitude; }
    double waveNumber() const { return m_waveNumber; }
    double centerX() const { return m_centerX; }
    double centerY() const { return m_centerY; }
    const QVector<double>& distances() const { return m_distances; }

private:
    double m_phase = 0.0;      // radians, grows by 0.1 per frame, never wrapped
    double m_amplitude = 0.0;  // scene units
    double m_waveNumber = 0.0; // radians per scene unit
    double m_centerX = 0.0;
    double m_centerY = 0.0;
    const CTrigTable* m_cosTable = nullptr;
    QVector<double> m_distances;
};

#endif
