#ifndef CSCREENCHOICE_H
#define CSCREENCHOICE_H

#include <QString>
#include <QStringList>
#include <QVector>

// One screen as the setting "Screens" remembers it and as Qt describes a connected one: its name
// (the output or device name), and where Qt gives them, the monitor's manufacturer, model and
// serial number.
struct CScreenEntry
{
    QString name;
    QString manufacturer;
    QString model;
    QString serial;

    // The entry as one item of the setting's list: the name, then "|manufacturer|model|serial"
    // when any of them is known ('|' and '\' inside a field escaped with '\').
    QString toText() const;
    static CScreenEntry fromText(const QString& text);
    bool operator==(const CScreenEntry& other) const;
};

// Which screens show the scene, from the setting "Screens" and the screens connected now.
namespace CScreenChoice {

// The most entries, and the longest entry in UTF-8 bytes, the setting holds.
constexpr int maxEntries = 64;
constexpr int maxEntryBytes = 256;

// The setting's list as entries. More than maxEntries, an entry over maxEntryBytes or one with a
// control character: the whole list reads as missing (every screen), as does an empty list.
QVector<CScreenEntry> entriesFrom(const QStringList& stored);
QStringList toNames(const QVector<CScreenEntry>& entries);

// The connected screen an entry stands for, or -1. A serial number that matches wins; otherwise
// the name; a screen without a name (a compositor that offers none) by manufacturer and model.
int matchOf(const CScreenEntry& entry, const QVector<CScreenEntry>& connected);

// For each connected screen, whether it shows the scene. No entries: every screen. Entries of
// which none is connected: the primary screen (index primary; the first when out of range), so
// that a choice never leaves only black screens.
QVector<bool> showsScene(const QVector<CScreenEntry>& entries,
                         const QVector<CScreenEntry>& connected, int primary);

} // namespace CScreenChoice

#endif
