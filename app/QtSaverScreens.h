#ifndef QTSAVERSCREENS_H
#define QTSAVERSCREENS_H

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QScreen;
class QWidget;

// The full-screen saver: one window on every screen, for as long as that screen is there: the
// scene on the screens the settings choose ("Screens"), black on the others. A screen that comes
// while the saver runs gets its own window; one that goes takes its window along and the saver
// goes on on the others; each change of screens is held against the choice again (the primary
// screen shows the scene while none of the chosen ones is there). Destroys its windows last-made
// first.
class QtSaverScreens : public QObject
{
    Q_OBJECT

public:
    explicit QtSaverScreens(QObject* parent = nullptr);
    ~QtSaverScreens() override;

private slots:
    void arrange();
    void slotScreenRemoved(QScreen* screen);

private:
    struct Shown
    {
        QScreen* screen = nullptr;
        bool scene = false;
        std::unique_ptr<QWidget> window;
    };

    void showOn(QScreen* screen, bool scene);

    // The entries of "Screens", read once at the start.
    QStringList chosen;
    // Each screen's window, in the order they were made.
    std::vector<Shown> windows;
};

#endif
