#ifndef CSHAREDTEXTURE_H
#define CSHAREDTEXTURE_H

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

// One scene object's hold on a texture that every context of a share group draws with alike.
// The picture named by a key is painted once per process and uploaded once per share group (once
// for a process whose contexts all share one group); the last holder that lets the texture go
// deletes it. A holder can ask for the picture ahead: it is painted, and GL's smaller copies of it
// made, on a thread of its own while the windows set up, and kept until every holder that asked
// for it has its texture.
class CSharedTexture
{
public:
    // Smaller copies made by GL, or the picture alone: the nearest texel when minified, linear
    // when magnified.
    enum class Sampling { Mipmaps, Nearest };
    // Paints the picture as GL takes it (RGBA8888, GL's first row first), on any thread; again
    // only once the picture was let go. A null picture makes no texture.
    using Paint = std::function<QImage()>;

    CSharedTexture() = default;
    // Lets the texture go as release() does.
    ~CSharedTexture();
    CSharedTexture(const CSharedTexture&) = delete;
    CSharedTexture& operator=(const CSharedTexture&) = delete;

    // Asks for the picture of the key ahead of hold(): painted beside the GUI thread unless the
    // process has it, or where Qt draws on the GUI thread only, then by the first hold().
    void prepare(const QString& key, Sampling sampling, Paint paint);
    // Needs a context current: holds the texture of the key in that context's share group,
    // made now (the picture painted unless the process has it) unless the group has it or the
    // picture is being prepared. Then lets the one held before go (the same key keeps its
    // texture).
    void hold(const QString& key, Sampling sampling, Paint paint);
    // Needs a context of the group current for the last holder, which deletes the texture;
    // without one the texture is left to the group. Also drops a picture asked for ahead.
    void release();
    bool isHeld() const { return m_entry != nullptr; }
    // Binds the texture in the current context once it is there (waits for a picture being
    // prepared); false when there is none: not held, or its picture was null.
    bool bind();

    struct Entry;
    struct Picture;

private:
    void uploadOnce();
    void dropWish();

    std::shared_ptr<Entry> m_entry;
    // Asked for ahead, until this holder's texture is there.
    std::shared_ptr<Picture> m_wished;
};

#endif
