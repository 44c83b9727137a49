/*
 * Turns screen entries into stored texts and back, and works out which connected screens show the
 * scene. An entry becomes one text of four fields joined by bars, and entriesFrom checks the whole
 * stored list before it parses a single text. showsScene looks up each entry through matchOf and
 * returns one flag per connected screen, in the same order. An empty list, which is also what a
 * refused one becomes, selects every screen.
 */
#include "render/settingsfile/CScreenChoice.h"

#include <algorithm>

namespace {

const QChar bar = QLatin1Char('|');
const QChar escape = QLatin1Char('\\');

QString escaped(QString field)
{
    field.replace(escape, QStringLiteral("\\\\"));
    field.replace(bar, QStringLiteral("\\|"));
    return field;
}

// The fields between unescaped bars, unescaped.
QStringList fieldsOf(const QString& text)
{
    QStringList fields{QString()};
    for (int i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and stays as text.
        if (text.at(i) == escape && i + 1 < text.size())
            fields.last() += text.at(++i);
        else if (text.at(i) == bar)
            fields << QString();
        else
            fields.last() += text.at(i);
    }
    return fields;
}

bool isSound(const QString& text)
{
    if (text.isEmpty() || text.toUtf8().size() > CScreenChoice::maxEntryBytes)
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
               c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    });
}

} // namespace

QString CScreenEntry::toText() const
{
    QStringList fields{escaped(name), escaped(manufacturer), escaped(model), escaped(serial)};
    // Empty fields at the end are dropped: a name alone is stored without bars, a serial alone as
    // |||serial.
    while (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    return fields.join(bar);
}

CScreenEntry CScreenEntry::fromText(const QString& text)
{
    const QStringList fields = fieldsOf(text);
    // Fields the text lacks come back empty; those after the fourth are ignored.
    return {fields.value(0), fields.value(1), fields.value(2), fields.value(3)};
}

bool CScreenEntry::operator==(const CScreenEntry& other) const
{
    return name == other.name && manufacturer == other.manufacturer && model == other.model &&
           serial == other.serial;
}

QVector<CScreenEntry> CScreenChoice::entriesFrom(const QStringList& stored)
{
    if (stored.size() > maxEntries || !std::all_of(stored.begin(), stored.end(), isSound))
        return {};
    QVector<CScreenEntry> entries;
    for (const QString& text : stored)
        entries << CScreenEntry::fromText(text);
    return entries;
}

QStringList CScreenChoice::toNames(const QVector<CScreenEntry>& entries)
{
    QStringList names;
    for (const CScreenEntry& entry : entries)
        names << entry.toText();
    return names;
}

int CScreenChoice::matchOf(const CScreenEntry& entry, const QVector<CScreenEntry>& connected)
{
    const auto find = [&connected](auto&& same) {
        const auto at = std::find_if(connected.begin(), connected.end(), same);
        return at == connected.end() ? -1 : int(at - connected.begin());
    };
    // A serial that finds nothing falls through to the name; among equal screens the first wins.
    int found = -1;
    if (!entry.serial.isEmpty())
        found = find([&](const CScreenEntry& s) { return s.serial == entry.serial; });
    if (found < 0 && !entry.name.isEmpty())
        found = find([&](const CScreenEntry& s) { return s.name == entry.name; });
    // Needs both sides nameless, so a named entry whose screen is gone never lands on another of
    // the same model.
    if (found < 0 && entry.name.isEmpty() &&
        !(entry.manufacturer.isEmpty() && entry.model.isEmpty()))
        found = find([&](const CScreenEntry& s) {
            return s.name.isEmpty() && s.manufacturer == entry.manufacturer &&
                   s.model == entry.model;
        });
    return found;
}

QVector<bool> CScreenChoice::showsScene(const QVector<CScreenEntry>& entries,
                                        const QVector<CScreenEntry>& connected, int primary)
{
    QVector<bool> shows(connected.size(), entries.isEmpty());
    bool any = entries.isEmpty();
    for (const CScreenEntry& entry : entries) {
        const int at = matchOf(entry, connected);
        if (at >= 0)
            shows[at] = any = true;
    }
    // No entry matched: with two screens, primary 1 gives {false, true}, while primary -1 falls
    // back to the first.
    if (!any && !connected.isEmpty())
        shows[primary >= 0 && primary < connected.size() ? primary : 0] = true;
    return shows;
}
