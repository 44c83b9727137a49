#ifndef QTSAVERSCREENS_H
#define QTSAVERSCREENS_H

#include <QObject>

#include <memory>
#include <utility>
#include <vector>

class Marivo1F;
class QScreen;

// The full-screen saver: one window on every screen, for as long as that screen is there. A
// screen that comes while the saver runs gets its own window; one that goes takes its window
// along and the saver goes on on the others. Destroys its windows last-made first.
class QtSaverScreens : public QObject
{
    Q_OBJECT

public:
    explicit QtSaverScreens(QObject* parent = nullptr);
    ~QtSaverScreens() override;

private slots:
    void slotScreenAdded(QScreen* screen);
    void slotScreenRemoved(QScreen* screen);

private:
    void showOn(QScreen* screen);

    // Each screen's window, in the order they were made.
    std::vector<std::pair<QScreen*, std::unique_ptr<Marivo1F>>> windows;
};

#endif
