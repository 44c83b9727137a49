#ifndef CBALLOONGL_H
#define CBALLOONGL_H

#include <QColor>
#include <QImage>

class QOpenGLContext;

// The balloon: a textured sphere with four ropes and a basket, flying a circle of radius 30
// at height 12 while it turns about its own vertical axis. Every balloon of the process
// shares the same place on the circle and the same turn.
class CBalloonGL
{
public:
    CBalloonGL();
    ~CBalloonGL();
    CBalloonGL(const CBalloonGL&) = delete;
    CBalloonGL& operator=(const CBalloonGL&) = delete;

    // Both rebuild the texture, also for an unchanged value.
    void setColor(const QColor& color);
    QColor color() const;
    void setTextured(const bool& textured);
    bool isTextured() const;

    // Safe without a current context or with another widget's one: the picture is then sent
    // to the balloon's own context by the next draw().
    void initTexture();
    // Deletes the texture with a context of its share group current; otherwise leaves it to that
    // context, which deletes it as it goes.
    void releaseTexture();
    void draw();

    // The picture painted for the texture, before it is turned upside down for upload; null
    // once it has been sent to GL (a new context gets a new picture).
    QImage textureImage() const { return m_image; }

    // Place on the circle in radians and turn in degrees; never wrapped.
    static double orbitAngle() { return s_orbitAngle; }
    static double spinAngle() { return s_spinAngle; }

private:
    QImage paintImage() const;
    // Whether a context of the texture's share group is current.
    bool ownContextCurrent() const;
    void upload();
    void sendSphere() const;
    static void sendRopes();
    static void sendBasket();

    bool m_textured = true;
    QColor m_color = Qt::red;
    // A GL texture name; 0 for none.
    unsigned int m_texture = 0;
    // The context the balloon's texture lives in: the one it was made in or, once drawn, the
    // one the balloon was last drawn in.
    QOpenGLContext* m_context = nullptr;
    QImage m_image;
    bool m_pending = false;

    static inline double s_orbitAngle = 0.0;
    static inline double s_spinAngle = 180.0;
};

#endif
