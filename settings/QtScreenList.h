#ifndef QTSCREENLIST_H
#define QTSCREENLIST_H

#include <QListWidget>

struct CScreenEntry;

// The choice of screens that show the full-screen saver's scene: a tick for each connected screen
// (its name, its size, whether it is the primary one) and for each screen the setting remembers
// that is not connected now. Built once from the setting's list; chosen() gives the list back.
class QtScreenList : public QListWidget
{
    Q_OBJECT

public:
    explicit QtScreenList(const QStringList& stored, QWidget* parent = nullptr);

    // The setting's list for the ticks as they are: none when every connected screen and no
    // other is ticked (every screen, as without the setting), the primary screen when nothing
    // is ticked, otherwise the ticked ones, connected screens as Qt describes them.
    QStringList chosen() const;

    // As wide as the widest line and a line per screen, four at most: the dialog stays small.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void addScreen(const CScreenEntry& entry, const QString& text, bool ticked, bool connected);

    int primaryRow = 0;
};

#endif
