#include "render/base/CSharedTexture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QVector>

#include <GL/gl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

// A picture by its key. Key and sampling never change; paint is called by the preparer while
// the state is Preparing and by the GUI thread otherwise; state and levels are read and written
// under the store's lock; the rest belongs to the GUI thread.
struct CSharedTexture::Picture
{
    enum class State { Unpainted, Preparing, Painted };

    QString key;
    Sampling sampling = Sampling::Nearest;
    Paint paint;
    // Holders that asked for it ahead and have no texture yet: until none is left the levels
    // are kept.
    int wished = 0;
    State state = State::Unpainted;
    // The picture, then (when made beside the GUI thread) the smaller copies GL made of it;
    // empty for a null picture.
    QVector<QImage> levels;
};

// A picture's texture in one share group; GUI thread only.
struct CSharedTexture::Entry
{
    std::shared_ptr<Picture> picture;
    // Null once the group is gone: the texture went with it.
    QOpenGLContextGroup* group = nullptr;
    GLuint id = 0;
    bool uploaded = false;
    int holders = 0;
};

namespace {

using Entry = CSharedTexture::Entry;
using Picture = CSharedTexture::Picture;
using Sampling = CSharedTexture::Sampling;

void setFilters(Sampling sampling)
{
    if (sampling == Sampling::Mipmaps)
        return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

// In the current context; from the picture alone GL makes the smaller copies.
GLuint upload(const QVector<QImage>& levels, Sampling sampling)
{
    if (levels.isEmpty())
        return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    for (int i = 0; i < levels.size(); ++i) {
        const QImage& level = levels[i];
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width(), level.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.constBits());
    }
    if (sampling == Sampling::Mipmaps && levels.size() == 1)
        QOpenGLContext::currentContext()->functions()->glGenerateMipmap(GL_TEXTURE_2D);
    setFilters(sampling);
    return id;
}

// The picture and the smaller copies GL makes of it, read back: made in the current context
// and deleted there.
QVector<QImage> mipmapsOf(const QImage& picture)
{
    GLuint id = upload({picture}, Sampling::Mipmaps);
    QVector<QImage> levels{picture};
    for (QSize size = picture.size(); size != QSize(1, 1);) {
        size = size.boundedTo({size.width() / 2, size.height() / 2}).expandedTo({1, 1});
        QImage level(size, QImage::Format_RGBA8888);
        glGetTexImage(GL_TEXTURE_2D, levels.size(), GL_RGBA, GL_UNSIGNED_BYTE, level.bits());
        levels.append(level);
    }
    glDeleteTextures(1, &id);
    return levels;
}

QVector<QImage> levelsOf(const QImage& picture)
{
    return picture.isNull() ? QVector<QImage>() : QVector<QImage>{picture};
}

// Where Qt drives GL from any thread: its xcb platform makes Xlib safe for threads, Wayland and
// Windows are; its offscreen platform draws through an X display that is not, whatever it says.
bool drawsBeside()
{
    const QString platform = QGuiApplication::platformName();
    const bool safe = platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
                      platform.startsWith(QLatin1String("wayland"));
    return safe && QOpenGLContext::supportsThreadedOpenGL();
}

bool isCurrentIn(const QOpenGLContextGroup* group)
{
    const QOpenGLContext* current = QOpenGLContext::currentContext();
    return group && current && current->shareGroup() == group;
}

// A thread that paints the store's queued pictures, then ends; GL makes their smaller copies in
// a context of its own that shares with nobody, so that no context of the windows' groups waits
// meanwhile (GL holds a group's textures while it makes them). Made and deleted on the GUI
// thread, which also makes its surface.
class Preparer : public QThread
{
public:
    Preparer()
    {
        m_surface.setFormat(QSurfaceFormat::defaultFormat());
        m_surface.create();
    }
    ~Preparer() override { wait(); }

protected:
    void run() override;

private:
    QOffscreenSurface m_surface;
};

// Every picture and texture of the process, and the pictures being prepared.
class Store
{
public:
    std::shared_ptr<Picture> picture(const QString& key) const;
    std::shared_ptr<Picture> addPicture(const QString& key, Sampling sampling,
                                        CSharedTexture::Paint paint);
    std::shared_ptr<Entry> entry(const QString& key, const QOpenGLContextGroup* group) const;
    std::shared_ptr<Entry> addEntry(std::shared_ptr<Picture> picture, QOpenGLContextGroup* group);
    void removeEntry(const std::shared_ptr<Entry>& entry);

    // A holder asks for the picture ahead, or no longer waits for it.
    void wish(const std::shared_ptr<Picture>& picture);
    void unwish(const std::shared_ptr<Picture>& picture);
    bool isPreparing(const Picture& picture);
    // The picture's levels, painted here unless a preparer has it: then once it is done.
    QVector<QImage> levels(Picture& picture);
    // Once a texture of it is made: the levels go when no holder needs them any more.
    void settle(const std::shared_ptr<Picture>& picture);

    std::shared_ptr<Picture> nextJob();
    void finishJob(Picture& picture, bool painted, QVector<QImage> levels);
    void endPreparers();

private:
    void prepare(const std::shared_ptr<Picture>& picture);
    void startPreparer();
    void forget(QOpenGLContextGroup* group);

    std::vector<std::shared_ptr<Picture>> m_pictures;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::vector<QOpenGLContextGroup*> m_watched;
    std::vector<std::unique_ptr<Preparer>> m_preparers;
    bool m_endsWithApplication = false;

    std::mutex m_lock;
    std::condition_variable m_painted;
    std::deque<std::shared_ptr<Picture>> m_jobs;
    // A preparer takes queued jobs until it finds none.
    bool m_preparing = false;
};

Store& store()
{
    static Store s;
    return s;
}

// Called once the application object goes: no preparer may outlive Qt's platform.
void endPreparers()
{
    store().endPreparers();
}

// Without a context the pictures go back to the GUI thread unpainted.
void Preparer::run()
{
    QOpenGLContext context;
    context.setFormat(m_surface.format());
    const bool ready = context.create() && context.makeCurrent(&m_surface);
    while (const std::shared_ptr<Picture> job = store().nextJob()) {
        if (!ready) {
            store().finishJob(*job, false, {});
            continue;
        }
        QVector<QImage> levels = levelsOf(job->paint());
        if (job->sampling == Sampling::Mipmaps && !levels.isEmpty())
            levels = mipmapsOf(levels.first());
        store().finishJob(*job, true, std::move(levels));
    }
    if (ready)
        context.doneCurrent();
}

std::shared_ptr<Picture> Store::picture(const QString& key) const
{
    const auto found = std::find_if(m_pictures.cbegin(), m_pictures.cend(),
                                    [&](const auto& p) { return p->key == key; });
    return found == m_pictures.cend() ? nullptr : *found;
}

std::shared_ptr<Picture> Store::addPicture(const QString& key, Sampling sampling,
                                           CSharedTexture::Paint paint)
{
    auto picture = std::make_shared<Picture>();
    picture->key = key;
    picture->sampling = sampling;
    picture->paint = std::move(paint);
    m_pictures.push_back(picture);
    return picture;
}

std::shared_ptr<Entry> Store::entry(const QString& key, const QOpenGLContextGroup* group) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const auto& e) {
        return e->picture->key == key && e->group == group;
    });
    return found == m_entries.cend() ? nullptr : *found;
}

std::shared_ptr<Entry> Store::addEntry(std::shared_ptr<Picture> picture, QOpenGLContextGroup* group)
{
    auto entry = std::make_shared<Entry>();
    entry->picture = std::move(picture);
    entry->group = group;
    m_entries.push_back(entry);
    if (std::find(m_watched.cbegin(), m_watched.cend(), group) == m_watched.cend()) {
        m_watched.push_back(group);
        QObject::connect(group, &QObject::destroyed, [this, group] { forget(group); });
    }
    return entry;
}

void Store::removeEntry(const std::shared_ptr<Entry>& entry)
{
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
    settle(entry->picture);
}

// The group's textures went with its last context.
void Store::forget(QOpenGLContextGroup* group)
{
    std::vector<std::shared_ptr<Entry>> gone;
    for (const std::shared_ptr<Entry>& entry : m_entries) {
        if (entry->group == group)
            gone.push_back(entry);
    }
    for (const std::shared_ptr<Entry>& entry : gone) {
        entry->group = nullptr;
        entry->id = 0;
        removeEntry(entry);
    }
    m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), group), m_watched.end());
}

// Prepared beside the GUI thread unless it is painted or being painted.
void Store::wish(const std::shared_ptr<Picture>& picture)
{
    ++picture->wished;
    if (isPreparing(*picture) || !drawsBeside())
        return;
    std::unique_lock<std::mutex> locked(m_lock);
    const bool unpainted = picture->state == Picture::State::Unpainted;
    locked.unlock();
    if (unpainted)
        prepare(picture);
}

void Store::unwish(const std::shared_ptr<Picture>& picture)
{
    --picture->wished;
    settle(picture);
}

// Levels nobody waits for go once every texture of the picture is made; a picture nobody
// holds or asks for goes, unless a preparer still paints it.
void Store::settle(const std::shared_ptr<Picture>& picture)
{
    if (picture->wished > 0 || isPreparing(*picture))
        return;
    bool used = false;
    bool made = true;
    for (const std::shared_ptr<Entry>& entry : m_entries) {
        if (entry->picture != picture)
            continue;
        used = true;
        made = made && entry->uploaded;
    }
    if (!used) {
        m_pictures.erase(std::remove(m_pictures.begin(), m_pictures.end(), picture),
                         m_pictures.end());
        return;
    }
    if (!made)
        return;
    std::lock_guard<std::mutex> locked(m_lock);
    picture->levels.clear();
    picture->state = Picture::State::Unpainted;
}

bool Store::isPreparing(const Picture& picture)
{
    std::lock_guard<std::mutex> locked(m_lock);
    return picture.state == Picture::State::Preparing;
}

// No preparer takes an unpainted picture: it is painted outside the lock.
QVector<QImage> Store::levels(Picture& picture)
{
    std::unique_lock<std::mutex> locked(m_lock);
    m_painted.wait(locked, [&] { return picture.state != Picture::State::Preparing; });
    if (picture.state == Picture::State::Painted)
        return picture.levels;
    locked.unlock();
    QVector<QImage> levels = levelsOf(picture.paint());
    locked.lock();
    picture.levels = levels;
    picture.state = Picture::State::Painted;
    return levels;
}

void Store::prepare(const std::shared_ptr<Picture>& picture)
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        picture->state = Picture::State::Preparing;
        m_jobs.push_back(picture);
        if (m_preparing)
            return;
        m_preparing = true;
    }
    startPreparer();
}

// A thread the system refuses (the user's process limit is full) leaves the queued pictures to
// the GUI thread.
void Store::startPreparer()
{
    m_preparers.erase(std::remove_if(m_preparers.begin(), m_preparers.end(),
                                     [](const auto& p) { return p->isFinished(); }),
                      m_preparers.end());
    if (!m_endsWithApplication)
        qAddPostRoutine(&::endPreparers);
    m_endsWithApplication = true;
    m_preparers.push_back(std::make_unique<Preparer>());
    Preparer& preparer = *m_preparers.back();
    preparer.start();
    if (preparer.isRunning() || preparer.isFinished())
        return;
    m_preparers.pop_back();
    while (const std::shared_ptr<Picture> job = nextJob())
        finishJob(*job, false, {});
}

// Taken under the lock, so that a job queued meanwhile finds the preparer still taking jobs or
// starts another.
std::shared_ptr<Picture> Store::nextJob()
{
    std::lock_guard<std::mutex> locked(m_lock);
    if (m_jobs.empty()) {
        m_preparing = false;
        return nullptr;
    }
    std::shared_ptr<Picture> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return job;
}

// Unpainted from a preparer without a context: the GUI thread paints the picture itself.
void Store::finishJob(Picture& picture, bool painted, QVector<QImage> levels)
{
    {
        std::lock_guard<std::mutex> locked(m_lock);
        picture.state = painted ? Picture::State::Painted : Picture::State::Unpainted;
        picture.levels = std::move(levels);
    }
    m_painted.notify_all();
}

void Store::endPreparers()
{
    m_preparers.clear();
}

} // namespace

CSharedTexture::~CSharedTexture()
{
    release();
}

void CSharedTexture::prepare(const QString& key, Sampling sampling, Paint paint)
{
    std::shared_ptr<Picture> picture = store().picture(key);
    if (picture && picture == m_wished)
        return;
    if (!picture)
        picture = store().addPicture(key, sampling, std::move(paint));
    dropWish();
    m_wished = picture;
    store().wish(picture);
}

void CSharedTexture::hold(const QString& key, Sampling sampling, Paint paint)
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return;
    std::shared_ptr<Entry> next = store().entry(key, current->shareGroup());
    if (!next) {
        std::shared_ptr<Picture> picture = store().picture(key);
        if (!picture)
            picture = store().addPicture(key, sampling, std::move(paint));
        next = store().addEntry(std::move(picture), current->shareGroup());
    }
    ++next->holders;
    const std::shared_ptr<Picture> wished = m_wished;
    m_wished = nullptr;
    release();
    m_entry = std::move(next);
    // Still wished for until the texture is there.
    if (wished == m_entry->picture)
        m_wished = wished;
    else if (wished)
        store().unwish(wished);
    // Made at once unless a preparer has the picture: a bind waits for that one.
    if (!store().isPreparing(*m_entry->picture))
        uploadOnce();
}

void CSharedTexture::release()
{
    dropWish();
    const std::shared_ptr<Entry> entry = std::move(m_entry);
    m_entry = nullptr;
    if (!entry || --entry->holders > 0)
        return;
    if (entry->id && isCurrentIn(entry->group))
        glDeleteTextures(1, &entry->id);
    entry->id = 0;
    store().removeEntry(entry);
}

bool CSharedTexture::bind()
{
    if (!m_entry)
        return false;
    uploadOnce();
    if (m_entry->id == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, m_entry->id);
    return true;
}

// In the entry's group; waits for a picture being prepared. Once the texture is there, the
// picture is no longer wished for.
void CSharedTexture::uploadOnce()
{
    Entry& entry = *m_entry;
    if (!entry.uploaded && isCurrentIn(entry.group)) {
        entry.id = upload(store().levels(*entry.picture), entry.picture->sampling);
        entry.uploaded = true;
        store().settle(entry.picture);
    }
    if (entry.uploaded)
        dropWish();
}

void CSharedTexture::dropWish()
{
    if (m_wished)
        store().unwish(std::exchange(m_wished, nullptr));
}
