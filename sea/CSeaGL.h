#ifndef CSEAGL_H
#define CSEAGL_H

#include <QColor>
#include <QElapsedTimer>
#include <QRunnable>
#include <QVector>

#include <atomic>

class CSeaWave;
class CTrigTable;
class QOpenGLTexture;
class QThreadPool;

// The sea: a 100 x 100 grid one scene unit apart, x and y from -50 to 49, whose heights are
// the scaled mean of the wave set, recomputed every frame by one worker per processor.
class CSeaGL
{
public:
    static constexpr int Side = 100;
    static constexpr int MaxWaves = 1000;

    // Rows [from, to) of the sea computed by one worker of a frame's pool.
    class QtSeaGLRunnable : public QRunnable
    {
    public:
        QtSeaGLRunnable(CSeaGL* sea, int from, int to);
        void run() override;
        ~QtSeaGLRunnable() override;

        // The pool's own hand-off is invisible to thread checkers (the toolkit is not built
        // for them), so the start and the end of each band are published explicitly.
        void publishStart() { m_started.store(true, std::memory_order_release); }
        bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
        // When the band was done, on the clock the frame's computation started.
        qint64 finishedAtNs() const { return m_finishedAt; }

    private:
        CSeaGL* m_sea = nullptr;
        int m_from = 0;
        int m_to = 0;
        qint64 m_finishedAt = 0;
        std::atomic<bool> m_started{false};
        std::atomic<bool> m_finished{false};
    };

    explicit CSeaGL(const CTrigTable* cosTable);
    ~CSeaGL();
    CSeaGL(const CSeaGL&) = delete;
    CSeaGL& operator=(const CSeaGL&) = delete;

    void setColor(const QColor& color);
    QColor color() const;
    void setFog(const bool& fog);
    bool isFog() const;
    void setTextured(const bool& textured);
    bool isTextured() const;
    void setWired(const bool& wired);
    bool isWired() const;
    // Negative counts give no waves; counts above MaxWaves are limited to it.
    void setWaveCount(const int& count);
    int waveCount() const;

    // Need the scene's GL context current.
    void initTexture();
    void releaseTexture();
    bool hasTexture() const { return m_texture != nullptr; }
    void draw();

    // The frame's heights: compute() is startCompute() then finishCompute(). In between, the
    // workers compute while the caller draws other things; the sea's waves and heights must
    // be left alone until finishCompute() has returned. draw() finishes a started computation
    // or makes one of its own.
    void compute();
    void startCompute();
    void finishCompute();
    void computeRows(const int& from, const int& to);
    double pointHeight(const int& n) const;

    // First row of band i of n; band i covers [bandStart(i, n), bandStart(i + 1, n)).
    static int bandStart(int i, int n);
    // Number of bands for the processor count a platform reports.
    static int bandCount(int processors);

    const QVector<double>& grid() const { return m_grid; }
    // How long the last draw() spent computing the heights, for the frame benchmark.
    qint64 lastComputeNs() const { return m_computeNs; }
    const QVector<CSeaWave*>& waves() const { return m_waves; }

private:
    void sendMesh() const;

    bool m_fog = true;
    bool m_textured = true;
    bool m_wired = false;
    QColor m_color = Qt::blue;
    const CTrigTable* m_cosTable = nullptr;
    QOpenGLTexture* m_texture = nullptr;
    QVector<CSeaWave*> m_waves;
    QVector<double> m_grid;
    QThreadPool* m_pool = nullptr;
    QVector<QtSeaGLRunnable*> m_runnables;
    QElapsedTimer m_computeClock;
    qint64 m_computeNs = 0;
};

#endif
