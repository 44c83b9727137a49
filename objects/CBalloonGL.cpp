#include "objects/CBalloonGL.h"

#include "render/base/GlColor.h"
#include "render/base/Mipmaps.h"

#include <QCoreApplication>
#include <QFont>
#include <QOpenGLContext>
#include <QPainter>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

CBalloonGL::CBalloonGL() = default;

CBalloonGL::~CBalloonGL()
{
    releaseTexture();
}

void CBalloonGL::setColor(const QColor& color)
{
    m_color = color;
    initTexture();
}

QColor CBalloonGL::color() const
{
    return m_color;
}

void CBalloonGL::setTextured(const bool& textured)
{
    m_textured = textured;
    initTexture();
}

bool CBalloonGL::isTextured() const
{
    return m_textured;
}

// Settings change between frames, often with no context or another widget's context current.
// Textures are made and destroyed only in the balloon's own context, so unless that one is
// current (a balloon not drawn yet has none) the upload waits for the next draw().
void CBalloonGL::initTexture()
{
    m_image = paintImage();
    m_pending = true;
    if (ownContextCurrent())
        upload();
}

bool CBalloonGL::ownContextCurrent() const
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    return current && m_context && QOpenGLContext::areSharing(current, m_context);
}

QImage CBalloonGL::paintImage() const
{
    QImage image(600, 600, QImage::Format_RGB32);
    if (m_textured) {
        for (int i = 0; i < image.height(); ++i) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(i));
            for (int j = 0; j < image.width(); ++j)
                row[j] = qRgb(j % 200, i % 200, (i + j) % 200);
        }
    } else {
        image.fill(m_color);
    }
    QFont font(QStringLiteral("Times new roman"));
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    font.setPixelSize(image.logicalDpiY());
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(image.width() / 2, image.height() / 2, 0, 0),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip,
                     QCoreApplication::applicationName());
    painter.end();
    return image;
}

void CBalloonGL::upload()
{
    releaseTexture();
    // Turned and converted to GL's byte order in place: no further copies of the picture.
    QImage image = std::move(m_image).mirrored(false, true);
    image.convertTo(QImage::Format_RGBA8888);
    const QVector<QImage> levels = mipmapLevels(image);
    image = QImage();
    // Levels made here and sent one by one with plain GL: GL's own generation of them, and the
    // first upload through Qt's texture class, each cost a context's first frame about 45 ms on
    // a software driver; this costs about a millisecond.
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    for (int i = 0; i < levels.size(); ++i) {
        const QImage& level = levels[i];
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width(), level.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.constBits());
    }
    m_context = QOpenGLContext::currentContext();
    m_pending = false;
    m_image = QImage();
}

// A texture name means something only in its own context's share group: with another context
// current it is left to its context, which deletes it as it goes.
void CBalloonGL::releaseTexture()
{
    if (m_texture && ownContextCurrent())
        glDeleteTextures(1, &m_texture);
    m_texture = 0;
    m_context = nullptr;
}

// Leaves colour material and lighting on, texturing off and the colour yellow.
void CBalloonGL::draw()
{
    m_context = QOpenGLContext::currentContext();
    if (m_pending)
        upload();
    // Without a texture of its own the balloon must not wear whatever texture is bound.
    if (m_texture) {
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    // The envelope is lit in the texture's own colours: white material first, or it would keep
    // the colour that the basket or the sea last left in it (a blue balloon would turn black).
    glEnable(GL_COLOR_MATERIAL);
    glColor3d(1.0, 1.0, 1.0);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);

    glPushMatrix();
    glTranslated(30.0 * std::cos(s_orbitAngle), 30.0 * std::sin(s_orbitAngle), 12.0);
    s_orbitAngle = s_orbitAngle + 0.01;
    s_spinAngle = s_spinAngle - 1.0;
    glRotated(s_spinAngle, 0.0, 0.0, 1.0);
    sendSphere();

    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    sendRopes();
    sendBasket();
    glPopMatrix();
}

void CBalloonGL::sendSphere() const
{
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricOrientation(quadric, GLU_OUTSIDE);
    gluQuadricTexture(quadric, GL_TRUE);
    gluSphere(quadric, 3.0, 50, 50);
    gluDeleteQuadric(quadric);
}

// From the lower part of the envelope down to the corners of the basket's rim.
void CBalloonGL::sendRopes()
{
    sendColor(Qt::gray);
    glBegin(GL_LINES);
    for (const double sy : {1.0, -1.0}) {
        for (const double sx : {1.0, -1.0}) {
            glVertex3d(1.5 * sx, 1.5 * sy, -2.0);
            glVertex3d(0.5 * sx, 0.5 * sy, -7.0);
        }
    }
    glEnd();
}

// A box without a lid from z = -7 down to z = -8.125.
void CBalloonGL::sendBasket()
{
    sendColor(Qt::yellow);
    const double top = -7.0;
    const double bottom = -8.125;
    glBegin(GL_QUADS);
    glNormal3d(0.0, 0.0, -1.0);
    glVertex3d(0.5, 0.5, bottom);
    glVertex3d(-0.5, 0.5, bottom);
    glVertex3d(-0.5, -0.5, bottom);
    glVertex3d(0.5, -0.5, bottom);
    for (const double s : {0.5, -0.5}) {
        glNormal3d(0.0, s > 0.0 ? 1.0 : -1.0, 0.0);
        glVertex3d(0.5, s, top);
        glVertex3d(0.5, s, bottom);
        glVertex3d(-0.5, s, bottom);
        glVertex3d(-0.5, s, top);
    }
    for (const double s : {0.5, -0.5}) {
        glNormal3d(s > 0.0 ? 1.0 : -1.0, 0.0, 0.0);
        glVertex3d(s, 0.5, top);
        glVertex3d(s, 0.5, bottom);
        glVertex3d(s, -0.5, bottom);
        glVertex3d(s, -0.5, top);
    }
    glEnd();
}
