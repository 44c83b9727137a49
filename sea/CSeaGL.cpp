#include "sea/CSeaGL.h"

#include "render/base/CVector3.h"
#include "render/base/GlColor.h"
#include "render/base/RefillSet.h"
#include "sea/CSeaWave.h"

#include <QImage>
#include <QOpenGLTexture>
#include <QThread>
#include <QThreadPool>

#include <GL/gl.h>

#include <algorithm>
#include <thread>

#ifdef MARIVO_SEA_BAND_CLOCK
// Only in the frame benchmark's own copy of this file (tools/CMakeLists.txt): called on the
// thread that computed a band as soon as it is done, to time the heights inside a frame. The
// program's sea has no such call.
void marivoSeaBandDone();
#endif

namespace {
// A pool this old that still has a runnable that never returned lost a thread; younger ones are
// given the rest of this time when the sea goes.
constexpr qint64 LostPoolMs = 1000;
} // namespace

CSeaGL::Bands::Bands(int count) : m_states(std::size_t(count))
{
    for (std::atomic<int>& state : m_states)
        state.store(Free, std::memory_order_release);
}

bool CSeaGL::Bands::claim(int i)
{
    int expected = Free;
    return m_states[std::size_t(i)].compare_exchange_strong(expected, Claimed,
                                                            std::memory_order_acq_rel);
}

void CSeaGL::Bands::finish(int i)
{
    m_states[std::size_t(i)].store(Done, std::memory_order_release);
}

bool CSeaGL::Bands::isDone(int i) const
{
    return m_states[std::size_t(i)].load(std::memory_order_acquire) == Done;
}

CSeaGL::QtSeaGLRunnable::QtSeaGLRunnable(CSeaGL* sea, std::shared_ptr<Bands> bands, int band)
    : m_sea(sea), m_bands(std::move(bands)), m_band(band)
{
    setAutoDelete(false);
}

CSeaGL::QtSeaGLRunnable::~QtSeaGLRunnable() = default;

void CSeaGL::QtSeaGLRunnable::run()
{
    // The start is always published before the pool has the runnable. A runnable whose band
    // another thread took reads nothing of the sea, which may be gone by then.
    if (m_started.load(std::memory_order_acquire) && m_bands->claim(m_band))
        m_sea->computeClaimed(*m_bands, m_band);
    m_returned.store(true, std::memory_order_release);
}

CSeaGL::CSeaGL(const CTrigTable* cosTable) : m_cosTable(cosTable), m_grid(3 * Side * Side, 0.0)
{
    double x = -50.0;
    for (int c = 0; c < Side; ++c, x += 1.0) {
        for (int r = 0; r < Side; ++r)
            m_grid[3 * (Side * r + c)] = x;
    }
    double y = -50.0;
    for (int r = 0; r < Side; ++r, y += 1.0) {
        for (int c = 0; c < Side; ++c)
            m_grid[3 * (Side * r + c) + 1] = y;
    }
}

CSeaGL::~CSeaGL()
{
    finishCompute();
    // A pool that is merely late gets the rest of its time; one that lost a thread is left
    // alive with its runnables (one pool at most), which find their bands taken.
    const qint64 left = m_pool ? LostPoolMs - m_poolAge.elapsed() : 0;
    if (left > 0 && m_pool->waitForDone(int(left)))
        deletePoolIfReturned();
    delete m_texture;
    qDeleteAll(m_waves);
}

void CSeaGL::setColor(const QColor& color)
{
    m_color = color;
}

QColor CSeaGL::color() const
{
    return m_color;
}

void CSeaGL::setFog(const bool& fog)
{
    m_fog = fog;
}

bool CSeaGL::isFog() const
{
    return m_fog;
}

void CSeaGL::setTextured(const bool& textured)
{
    m_textured = textured;
}

bool CSeaGL::isTextured() const
{
    return m_textured;
}

void CSeaGL::setWired(const bool& wired)
{
    m_wired = wired;
}

bool CSeaGL::isWired() const
{
    return m_wired;
}

// Every call draws a fresh set, also for an unchanged count.
void CSeaGL::setWaveCount(const int& count)
{
    refillSet(m_waves, count, MaxWaves, [this] { return new CSeaWave(m_cosTable, m_grid); });
}

int CSeaGL::waveCount() const
{
    return m_waves.size();
}

double CSeaGL::pointHeight(const int& n) const
{
    // The mean over an empty set is taken as a calm sea rather than 0/0.
    if (m_waves.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (const CSeaWave* wave : m_waves)
        sum = sum + wave->height(n);
    return 0.15 * sum / m_waves.size();
}

// Wave by wave over one row at a time, so that each wave's distances are read in order and the
// row's sums stay in the cache; every point still adds its waves in the set's order, so the
// heights are exactly those of pointHeight().
void CSeaGL::computeRows(const int& from, const int& to)
{
    double* z = m_grid.data() + 2;
    for (int r = from; r < to; ++r) {
        double sums[Side] = {};
        for (const CSeaWave* wave : qAsConst(m_waves))
            wave->addHeights(Side * r, Side, sums);
        for (int c = 0; c < Side; ++c) {
            const int n = Side * r + c;
            z[3 * n] = m_waves.isEmpty() ? 0.0 : 0.15 * sums[c] / m_waves.size();
        }
    }
}

int CSeaGL::bandStart(int i, int n)
{
    return (Side * i) / n;
}

int CSeaGL::bandCount(int processors)
{
    return std::max(processors, 1);
}

void CSeaGL::compute()
{
    startCompute();
    finishCompute();
}

// A fresh pool for every frame, one band per processor, unless the last one still has a
// runnable out: then the frame is computed by the thread that finishes it.
void CSeaGL::startCompute()
{
    if (m_bands)
        return;
    const int n = bandCount(QThread::idealThreadCount());
    // Make sure the grid is not shared before the workers write into it.
    m_grid.detach();
    m_bands = std::make_shared<Bands>(n);
    deletePoolIfReturned();
    if (m_pool || !m_workers)
        return;
    m_pool = new QThreadPool;
    m_poolAge.start();
    m_runnables.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto* runnable = new QtSeaGLRunnable(this, m_bands, i);
        m_runnables.append(runnable);
        runnable->publishStart();
        m_pool->start(runnable, 0);
    }
}

// The bands no worker has claimed are computed here, last first (the workers start with the
// first); the claimed ones are being computed by a worker that runs, and end.
void CSeaGL::finishCompute()
{
    if (!m_bands)
        return;
    Bands& bands = *m_bands;
    for (int i = bands.count() - 1; i >= 0; --i) {
        if (bands.claim(i))
            computeClaimed(bands, i);
    }
    for (int i = 0; i < bands.count(); ++i) {
        while (!bands.isDone(i))
            std::this_thread::yield();
    }
    m_bands.reset();
    deletePoolIfReturned();
}

void CSeaGL::computeClaimed(Bands& bands, int i)
{
    const int n = bands.count();
    computeRows(bandStart(i, n), bandStart(i + 1, n));
#ifdef MARIVO_SEA_BAND_CLOCK
    marivoSeaBandDone();
#endif
    bands.finish(i);
}

bool CSeaGL::poolReturned() const
{
    return std::all_of(m_runnables.cbegin(), m_runnables.cend(),
                       [](const QtSeaGLRunnable* r) { return r->hasReturned(); });
}

// With every runnable returned the pool's wait in its destructor ends at once.
void CSeaGL::deletePoolIfReturned()
{
    if (!m_pool || !poolReturned())
        return;
    delete m_pool;
    m_pool = nullptr;
    qDeleteAll(m_runnables);
    m_runnables.clear();
}

void CSeaGL::initTexture()
{
    releaseTexture();
    QImage image(QStringLiteral(":/Images/Marivo.jpg"));
    // Without the photograph the sea is drawn lit in its colour.
    if (image.isNull())
        return;
    // Converted to GL's byte order in place rather than copied by the texture.
    image.convertTo(QImage::Format_RGBA8888);
    // Minified with the nearest texel of the picture itself: smaller copies would never be read.
    m_texture = new QOpenGLTexture(image, QOpenGLTexture::DontGenerateMipMaps);
    m_texture->bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void CSeaGL::releaseTexture()
{
    delete m_texture;
    m_texture = nullptr;
}

// Leaves its polygon mode, enables, fog and colour in place: the next frame's objects are
// drawn with them.
void CSeaGL::draw()
{
    glPolygonMode(GL_FRONT_AND_BACK, m_wired ? GL_LINE : GL_FILL);
    if (m_textured && m_texture) {
        glColor3d(1.0, 1.0, 1.0);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        m_texture->bind();
    } else {
        sendColor(m_color);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }
    if (m_fog) {
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogfv(GL_FOG_COLOR, black);
        glFogf(GL_FOG_START, -50.0f);
        glFogf(GL_FOG_END, 75.0f);
        glEnable(GL_FOG);
    } else {
        glDisable(GL_FOG);
    }

    startCompute();
    finishCompute();
    sendMesh();

    for (CSeaWave* wave : m_waves)
        wave->advance();
}

// 99 strips; each cell sends Q, P, Q' under the normal of triangle (P, Q, Q') and P' under
// that of (P, P', Q'), so neighbouring cells are joined by zero-area triangles.
void CSeaGL::sendMesh() const
{
    const double* g = m_grid.constData();
    for (int r = 0; r < Side - 1; ++r) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int c = 0; c < Side - 1; ++c) {
            const double* p = g + 3 * (Side * r + c);
            const double* q = g + 3 * (Side * (r + 1) + c);
            const double* p1 = p + 3;
            const double* q1 = q + 3;
            const CVector3 n = CVector3(1.0, 1.0, q1[2] - p[2]).cross({0.0, 1.0, q[2] - p[2]});
            glNormal3d(n.getX(), n.getY(), n.getZ());
            glTexCoord2d(c / 100.0, (r + 1) / 100.0);
            glVertex3d(q[0], q[1], q[2]);
            glTexCoord2d(c / 100.0, r / 100.0);
            glVertex3d(p[0], p[1], p[2]);
            glTexCoord2d((c + 1) / 100.0, (r + 1) / 100.0);
            glVertex3d(q1[0], q1[1], q1[2]);
            const CVector3 n1 =
                CVector3(-1.0, -1.0, p[2] - q1[2]).cross({0.0, -1.0, p1[2] - q1[2]});
            glNormal3d(n1.getX(), n1.getY(), n1.getZ());
            glTexCoord2d((c + 1) / 100.0, r / 100.0);
            glVertex3d(p1[0], p1[1], p1[2]);
        }
        glEnd();
    }
}
