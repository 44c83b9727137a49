/*
 * Matches the stored screens against the connected ones once and builds the rows in two blocks:
 * the connected screens in Qt's order, then the stored ones without a match. Each row carries its
 * entry as text and whether it was connected, so chosen() works from the rows alone, and a screen
 * plugged in later does not appear.
 */
#include "settings/QtScreenList.h"

#include "render/settingsfile/CScreenChoice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {

enum Role { EntryRole = Qt::UserRole, ConnectedRole };

CScreenEntry entryOf(const QScreen* screen)
{
    return {screen->name(), screen->manufacturer(), screen->model(), screen->serialNumber()};
}

// The name, then the monitor's maker and model where they are known.
QString nameOf(const CScreenEntry& entry)
{
    // Either part may be empty: with no maker and the model "M27" the join gives " M27", trimmed
    // to "M27", and "DP-1" becomes "DP-1 (M27)".
    const QString monitor = QStringList{entry.manufacturer, entry.model}.join(' ').trimmed();
    if (entry.name.isEmpty())
        return monitor.isEmpty() ? entry.serial : monitor;
    return monitor.isEmpty() ? entry.name : QStringLiteral("%1 (%2)").arg(entry.name, monitor);
}

// The size in the screen's own pixels, as its resolution is known.
QString describe(const QScreen* screen, bool primary)
{
    // Qt's geometry is in scaled units: 1280 × 720 at a ratio of 1.5 is shown as 1920 × 1080.
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    const QString text = QObject::tr("%1: %2 × %3")
                             .arg(nameOf(entryOf(screen)))
                             .arg(size.width())
                             .arg(size.height());
    return primary ? QObject::tr("%1, primary").arg(text) : text;
}

} // namespace

QtScreenList::QtScreenList(const QStringList& stored, QWidget* parent) : QListWidget(parent)
{
    const QVector<CScreenEntry> entries = CScreenChoice::entriesFrom(stored);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QVector<CScreenEntry> connected;
    for (const QScreen* screen : screens)
        connected << entryOf(screen);
    // An empty setting ticks each connected screen. With A and B stored and A and C connected, A
    // is ticked, C is not, and B follows as a ticked row of its own.
    QVector<bool> ticked(connected.size(), entries.isEmpty());
    QVector<bool> remembered(entries.size(), true);
    for (int i = 0; i < entries.size(); ++i) {
        const int at = CScreenChoice::matchOf(entries[i], connected);
        if (at >= 0)
            ticked[at] = true;
        remembered[i] = at < 0;
    }
    // Serves as a row number too, because the connected screens are added first and in this order.
    primaryRow = std::max(0, int(screens.indexOf(QGuiApplication::primaryScreen())));
    for (int i = 0; i < screens.size(); ++i)
        addScreen(connected[i], describe(screens[i], i == primaryRow), ticked[i], true);
    for (int i = 0; i < entries.size(); ++i) {
        if (remembered[i])
            addScreen(entries[i], tr("%1: not connected").arg(nameOf(entries[i])), true, false);
    }
}

QStringList QtScreenList::chosen() const
{
    QStringList names;
    bool everyScreen = true;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem* screen = item(row);
        const bool ticked = screen->checkState() == Qt::Checked;
        // The default holds only while ticks and connections agree in each row; a ticked screen
        // that is not connected breaks it as well.
        if (ticked != screen->data(ConnectedRole).toBool())
            everyScreen = false;
        if (ticked)
            names << screen->data(EntryRole).toString();
    }
    if (everyScreen)
        return {};
    const QListWidgetItem* primary = item(primaryRow);
    // No names at this point means that a connected screen is unticked, so the primary row exists.
    if (names.isEmpty() && primary && primary->data(ConnectedRole).toBool())
        names << primary->data(EntryRole).toString();
    return names;
}

QSize QtScreenList::sizeHint() const
{
    // An empty list still asks for one line; seven screens get four lines and room for the scroll
    // bar.
    const int lines = std::min(std::max(count(), 1), 4);
    const int frame = 2 * frameWidth();
    const int bar = count() > lines ? verticalScrollBar()->sizeHint().width() : 0;
    // sizeHintForRow() is -1 without rows, and the font's height takes over.
    const int line = std::max(sizeHintForRow(0), fontMetrics().height());
    return {sizeHintForColumn(0) + frame + bar, lines * line + frame};
}

void QtScreenList::addScreen(const CScreenEntry& entry, const QString& text, bool ticked,
                             bool connected)
{
    auto* screen = new QListWidgetItem(text, this);
    // Rows of absent screens can be unticked too, which drops them from the setting.
    screen->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    screen->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    screen->setData(EntryRole, entry.toText());
    screen->setData(ConnectedRole, connected);
}
