#ifndef CINIGUARD_H
#define CINIGUARD_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

// The settings file judged before QSettings parses it. QSettings rebuilds every @Variant(...)
// (and @DateTime(...)) value of a section it parses through QDataStream, whatever the value
// declares: lists nested deeper than the stack, a list or an image of gigabytes. It parses
// [General] to read and every section to write. So the file is read at most 1 MiB, split into
// lines and values by QSettings' own rules, and such a value is understood only when it is a
// colour as the program writes it. A file with a value not understood is read without those
// lines and written by replacing the program's own lines, every other byte kept.
class CIniGuard
{
public:
    // A larger file counts as missing and is never written: rewriting it means holding it whole.
    static constexpr qint64 maxSize = 1 << 20;

    // Reads the file (at most maxSize + 1 bytes). Says once per process, on stderr, when it
    // leaves a file or a value alone.
    explicit CIniGuard(const QString& path);

    // No file, or one that counts as missing (too large, not a regular file).
    bool isMissing() const { return state == State::Missing || state == State::Refused; }
    // The values of keys in [General] as QSettings reads them; a value not understood is absent.
    QVariantMap values(const QStringList& keys) const;

    // Writes values (by key) into [General] of the file at path, as QSettings writes them.
    static void write(const QString& path, const QVariantMap& values);

private:
    enum class State { Missing, Refused, Understood, NotUnderstood };
    // A line of the file as QSettings delimits it: a section, or a key and its value.
    struct Line
    {
        int start = 0;
        int length = 0;
        bool general = true;
        bool isKey = false; // otherwise a section
        QString key;
        bool understood = true;
    };

    void judge();
    // The file without the lines that are not understood.
    QByteArray understoodBytes() const;
    // The file with lines ("key=value", by key) in place of those keys' lines in [General],
    // or added to it; every other byte as it was.
    QByteArray spliced(const QMap<QString, QByteArray>& lines) const;
    static void splice(const QString& path, const QVariantMap& values);

    QString filePath;
    QByteArray bytes;
    // Where the lines start: after a UTF-8 byte order mark.
    int first = 0;
    QVector<Line> lines;
    State state = State::Missing;
};

#endif
