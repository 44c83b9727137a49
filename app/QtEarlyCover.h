#ifndef QTEARLYCOVER_H
#define QTEARLYCOVER_H

#include <QObject>
#include <QRect>

class QSocketNotifier;

namespace Platform {
struct Cover;
}

// The black that covers the screens of the full-screen saver from the first moments of the
// process, before Qt's windows exist (X11 only; elsewhere it covers nothing). Made from what the
// process covered before its application object existed; from then on it reads the input those
// windows see (a key, a button, the twelfth movement end the saver, as over the saver's own
// windows) and takes the black away from a screen once one of the saver's windows shows there.
// Rectangles are in the windowing system's pixels (X11 root coordinates).
class QtEarlyCover : public QObject
{
    Q_OBJECT

public:
    // Takes the cover over (null: nothing is covered) and ends it when it goes.
    explicit QtEarlyCover(Platform::Cover* cover, QObject* parent = nullptr);
    ~QtEarlyCover() override;

    // Whether the early black still covers all of the area.
    bool covers(const QRect& area) const;
    // Takes the early black away from the area: the saver's window there has shown.
    void uncover(const QRect& area);

signals:
    // The black went of itself (its connection broke): it covers nothing from now on.
    void lost();

private slots:
    void slotInput();

private:
    void end();

    Platform::Cover* cover = nullptr;
    QSocketNotifier* notifier = nullptr;
};

#endif
