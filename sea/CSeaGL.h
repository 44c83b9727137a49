#ifndef CSEAGL_H
#define CSEAGL_H

#include <QColor>
#include <QElapsedTimer>
#include <QRunnable>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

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

    // The bands of one frame, each free, claimed by one thread or done.
    // Shared by the sea and the frame's runnables: a runnable that starts after its band was
    // taken, even after the sea is gone, finds it here and touches nothing of the sea.
    class Bands
    {
    public:
        // Made once the grid is ready: each band's first state is stored with release, so the
        // thread that claims the band sees the grid.
        explicit Bands(int count);
        int count() const { return int(m_states.size()); }
        // True for the one thread that takes band i while it is free.
        bool claim(int i);
        void finish(int i);
        bool isDone(int i) const;

    private:
        enum State { Free, Claimed, Done };
        std::vector<std::atomic<int>> m_states;
    };

    // Band `band` of a frame, computed by one worker of the frame's pool unless another thread
    // claimed it first.
    class QtSeaGLRunnable : public QRunnable
    {
    public:
        QtSeaGLRunnable(CSeaGL* sea, std::shared_ptr<Bands> bands, int band);
        void run() override;
        ~QtSeaGLRunnable() override;

        // The pool's own hand-off is invisible to thread checkers (the toolkit is not built
        // for them), so the start and the end of each runnable are published explicitly.
        void publishStart() { m_started.store(true, std::memory_order_release); }
        // Set as run()'s last act: from then on nothing of the pool's threads reads it.
        bool hasReturned() const { return m_returned.load(std::memory_order_acquire); }

    private:
        // Only read by the thread that claimed the band: the sea waits for claimed bands.
        CSeaGL* m_sea = nullptr;
        std::shared_ptr<Bands> m_bands;
        int m_band = 0;
        std::atomic<bool> m_started{false};
        std::atomic<bool> m_returned{false};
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
    // or makes one of its own. finishCompute() computes every band no worker has claimed yet
    // itself, so a frame never waits for a thread that has not started.
    void compute();
    void startCompute();
    void finishCompute();
    // Without workers every band is computed by the thread that finishes the frame.
    void setWorkers(bool on) { m_workers = on; }
    void computeRows(const int& from, const int& to);
    double pointHeight(const int& n) const;

    // First row of band i of n; band i covers [bandStart(i, n), bandStart(i + 1, n)).
    static int bandStart(int i, int n);
    // Number of bands for the processor count a platform reports.
    static int bandCount(int processors);

    const QVector<double>& grid() const { return m_grid; }
    const QVector<CSeaWave*>& waves() const { return m_waves; }

private:
    void computeClaimed(Bands& bands, int i);
    bool poolReturned() const;
    void deletePoolIfReturned();
    void sendMesh() const;

    bool m_fog = true;
    bool m_textured = true;
    bool m_wired = false;
    QColor m_color = Qt::blue;
    const CTrigTable* m_cosTable = nullptr;
    QOpenGLTexture* m_texture = nullptr;
    QVector<CSeaWave*> m_waves;
    QVector<double> m_grid;
    bool m_workers = true;
    // The frame's bands, from startCompute() until finishCompute().
    std::shared_ptr<Bands> m_bands;
    // The last pool and its runnables, kept until every runnable has returned: a pool that lost
    // a thread (the system refused it) never gets there and is never waited on.
    QThreadPool* m_pool = nullptr;
    QVector<QtSeaGLRunnable*> m_runnables;
    QElapsedTimer m_poolAge;
};

#endif
