#ifndef CINIFILE_H
#define CINIFILE_H

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

// The settings file as the program understands it, and the only code that reads it. One pass
// over the bytes, linear in their number, splits them into lines by the ini rules the file has
// always been written by (QSettings' format) and keeps where the lines of [General] lie; a value
// is decoded only when asked for, and only the forms the program writes or a user may type are
// understood: text, a list of texts and a colour as the program streams it. Anything else
// (every other "@" form, a byte-order mark inside a value, bytes that are no UTF-8) reads as
// missing and stays in the file as it is. Writes put the program's own lines in place of those
// keys' lines in [General], or add them there, and keep every other byte.
class CIniFile
{
public:
    // A larger file counts as missing and is never written: rewriting it means holding it whole.
    static constexpr qint64 maxSize = 1 << 20;

    // Reads the file (at most maxSize + 1 bytes). Says once per process, on stderr, when it
    // leaves a file alone.
    explicit CIniFile(const QString& path);
    // The same over bytes that no file holds (the name is only for what is said on stderr).
    static CIniFile fromBytes(const QByteArray& bytes, const QString& name = QString());

    // No file, or one that counts as missing (too large, not a regular file).
    bool isMissing() const { return state != State::Read; }
    // The value of a key of [General] (the last line of that key): a QString, a QStringList or
    // a QColor; an invalid variant when it is missing or not understood (said once per process).
    QVariant value(const QString& key) const;
    // Whether [General] has a line of the key, understood or not.
    bool has(const QString& key) const { return lastLineOf(key) != nullptr; }
    // The file with a "key=text" line for each key given in place of that key's lines in
    // [General], or added to it; every other byte as it was.
    QByteArray spliced(const QMap<QString, QByteArray>& texts) const;

    // A bool, int, QColor, QString or QStringList as the file keeps it.
    static QByteArray encoded(const QVariant& value);
    // Writes the keys' texts into the file at path, under the lock every writer of the file
    // takes, the file read again under it and replaced whole. False when nothing was written.
    static bool write(const QString& path, const QMap<QString, QByteArray>& texts);

private:
    enum class State { Missing, Refused, Read };
    // A line of [General]: its header, or a key and where its value lies.
    struct Line
    {
        int start = 0;
        int length = 0;
        int valueStart = 0;
        bool isKey = false;
        QString key;
    };

    // What a key of [General] says: a value, or one not understood.
    struct Meaning
    {
        bool understood = false;
        QVariant value;
        bool operator==(const Meaning& other) const
        {
            return understood == other.understood && value == other.value;
        }
    };

    CIniFile() = default;
    void parse();
    const Line* lastLineOf(const QString& key) const;
    bool decode(const Line& line, QVariant& value) const;
    QHash<QString, Meaning> meanings() const;
    // Whether this file says what before said, with the keys' texts in place of their values.
    bool saysTheSame(const CIniFile& before, const QMap<QString, QByteArray>& texts) const;

    QString filePath;
    QByteArray bytes;
    // Where the lines start: after a UTF-8 byte order mark.
    int first = 0;
    QVector<Line> general;
    State state = State::Missing;
};

#endif
