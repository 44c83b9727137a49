#include "render/settingsfile/CIniGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace {

#ifdef Q_OS_WIN
const Qt::CaseSensitivity keyCase = Qt::CaseInsensitive;
#else
const Qt::CaseSensitivity keyCase = Qt::CaseSensitive;
#endif

// A process writes its file again and again (every run flag): it says so once.
void warnOnce(bool& said, const QString& text)
{
    if (said)
        return;
    said = true;
    qWarning("%s", qPrintable(text));
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || isLineEnd(c);
}

// A line as QSettings' reader delimits it, equals at its first '=' outside quotes (or -1).
struct IniLine
{
    int start = 0;
    int length = 0;
    int equals = -1;
};

// The next line from pos, by QSettings' rules: leading blanks and whole-line comments skipped,
// a backslash takes the next character with it (a line break too), quotes hold line breaks,
// ';' and '='; outside quotes ';' ends the line. False at the end.
bool nextLine(const QByteArray& data, int& pos, IniLine& line)
{
    const int size = data.size();
    int start = pos;
    while (start < size && isBlank(data.at(start)))
        ++start;
    bool inQuotes = false;
    line.equals = -1;
    int i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=' && !inQuotes && line.equals == -1) {
            line.equals = i - 1;
        } else if (isLineEnd(c)) {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\' && i < size) {
            const char escaped = data.at(i++);
            if (i < size && isLineEnd(escaped) && isLineEnd(data.at(i)) && data.at(i) != escaped)
                ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && i == start + 1) {
            while (i < size && !isLineEnd(data.at(i)))
                ++i;
            start = i;
        } else if (c == ';' && !inQuotes) {
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

int digitValue(char c, int base)
{
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : base;
    return value < base ? value : -1;
}

// The character an escape after a backslash at i stands for, appended to item (none for a line
// break or an unknown escape); returns where the value goes on. As QSettings reads it: a
// number escape (\x hex, \ octal) takes every digit that follows and keeps 16 bits.
int unescape(const QByteArray& data, int i, int to, QString& item)
{
    static const char codes[] = "a\ab\bf\fn\nr\rt\tv\v\"\"?\?''\\\\";
    const char c = data.at(i++);
    for (int k = 0; codes[k]; k += 2) {
        if (c == codes[k]) {
            item += QLatin1Char(codes[k + 1]);
            return i;
        }
    }
    const int base = c == 'x' ? 16 : digitValue(c, 8) >= 0 ? 8 : 0;
    if (base == 16 && (i >= to || digitValue(data.at(i), 16) < 0))
        return i;
    if (base == 0) {
        if (isLineEnd(c) && i < to && isLineEnd(data.at(i)) && data.at(i) != c)
            ++i;
        return i;
    }
    quint32 value = base == 8 ? quint32(c - '0') : 0;
    for (int digit; i < to && (digit = digitValue(data.at(i), base)) >= 0; ++i)
        value = value * quint32(base) + quint32(digit);
    item += QChar(ushort(value));
    return i;
}

int skipSpaces(const QByteArray& data, int i, int to)
{
    while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
        ++i;
    return i;
}

// The value between from and to as QSettings unescapes it: its text, or each item of a list
// (byte by byte; only where an item starts matters here).
QStringList iniItems(const QByteArray& data, int from, int to)
{
    QStringList items;
    QString item;
    bool inQuotes = false;
    int i = skipSpaces(data, from, to);
    while (i < to) {
        const char c = data.at(i++);
        if (c == '\\') {
            if (i < to)
                i = unescape(data, i, to, item);
        } else if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                i = skipSpaces(data, i, to);
        } else if (c == ',' && !inQuotes) {
            items << item;
            item.clear();
            i = skipSpaces(data, i, to);
        } else {
            item += QLatin1Char(c);
        }
    }
    return items << item;
}

// A colour as QSettings streams a QColor in a variant: type 67, then the colour model (invalid up
// to extended RGB), alpha, red, green, blue and padding, 16 bits each.
bool isColour(const QString& item)
{
    static const QString prefix = QStringLiteral("@Variant(");
    if (item.size() != prefix.size() + 4 + 11 + 1 || !item.endsWith(QLatin1Char(')')))
        return false;
    for (const QChar c : item)
        if (c.unicode() > 0xff)
            return false;
    const QByteArray streamed = item.mid(prefix.size(), 4 + 11).toLatin1();
    return streamed.startsWith(QByteArray("\0\0\0\x43", 4)) && uchar(streamed.at(4)) <= 5;
}

// QSettings rebuilds a value starting with these through QDataStream, whatever it declares.
bool isUnderstood(const QByteArray& data, int from, int to)
{
    for (const QString& item : iniItems(data, from, to)) {
        const bool streamed = item.startsWith(QLatin1String("@Variant(")) ||
                              item.startsWith(QLatin1String("@DateTime("));
        if (streamed && !isColour(item))
            return false;
    }
    return true;
}

// A key as QSettings unescapes it: '\' is '/', %XX and %UXXXX are characters.
QString iniKey(const QByteArray& key)
{
    QString result;
    int i = 0;
    while (i < key.size()) {
        const char c = key.at(i);
        const int first = i + 1 < key.size() && key.at(i + 1) == 'U' ? i + 2 : i + 1;
        const int digits = first == i + 2 ? 4 : 2;
        bool ok = false;
        const int code = c == '%' && i + 1 < key.size() && first + digits <= key.size()
                             ? key.mid(first, digits).toInt(&ok, 16)
                             : 0;
        if (ok) {
            result += QChar(code);
            i = first + digits;
            continue;
        }
        result += c == '\\' ? QLatin1Char('/') : QLatin1Char(c);
        ++i;
    }
    return result;
}

// Whether a section line names [General] as QSettings reads it (without case, up to ']').
bool isGeneral(const QByteArray& data, int start, int length)
{
    const int close = data.indexOf(']', start);
    const int end = close == -1 || close >= start + length ? start + length : close;
    return qstricmp(data.mid(start + 1, end - start - 1).trimmed().constData(), "general") == 0;
}

// The "key=value" lines QSettings writes for values in [General], by key: written into an
// empty file of its own and read back. The program's keys need no escaping.
QMap<QString, QByteArray> encodedLines(const QVariantMap& values)
{
    QMap<QString, QByteArray> lines;
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("encoded.ini"));
    if (!dir.isValid())
        return lines;
    {
        QSettings s(path, QSettings::IniFormat);
        for (auto value = values.constBegin(); value != values.constEnd(); ++value)
            s.setValue(value.key(), value.value());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString key = QString::fromLatin1(line.left(line.indexOf('=')));
        if (line.contains('=') && values.contains(key))
            lines.insert(key, line);
    }
    return lines;
}

QVariantMap valuesIn(const QString& path, const QStringList& keys)
{
    QVariantMap values;
    const QSettings s(path, QSettings::IniFormat);
    for (const QString& key : keys)
        if (s.contains(key))
            values.insert(key, s.value(key));
    return values;
}

bool saidMissing = false;
bool saidNotUnderstood = false;

} // namespace

CIniGuard::CIniGuard(const QString& path) : filePath(path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    QFile file(path);
    if (!info.isFile()) {
        state = State::Refused;
        warnOnce(saidMissing, QStringLiteral("%1 is not a file: Marivo reads it as missing and "
                                             "does not write it")
                                  .arg(path));
        return;
    }
    // Unreadable, QSettings reads nothing from it as well.
    state = State::Understood;
    if (!file.open(QIODevice::ReadOnly))
        return;
    bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize) {
        bytes.clear();
        state = State::Refused;
        warnOnce(saidMissing, QStringLiteral("%1 is larger than 1 MiB: Marivo reads it as "
                                             "missing and does not write it")
                                  .arg(path));
        return;
    }
    judge();
}

void CIniGuard::judge()
{
    first = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    bool general = true;
    int pos = first;
    IniLine found;
    int firstNotUnderstood = 0;
    while (nextLine(bytes, pos, found)) {
        const bool section = bytes.at(found.start) == '[';
        if (!section && found.equals == -1)
            continue;
        Line line;
        line.start = found.start;
        line.length = found.length;
        if (section) {
            general = isGeneral(bytes, found.start, found.length);
        } else {
            int keyEnd = found.equals;
            while (keyEnd > found.start &&
                   (bytes.at(keyEnd - 1) == ' ' || bytes.at(keyEnd - 1) == '\t'))
                --keyEnd;
            line.isKey = true;
            line.key = iniKey(bytes.mid(found.start, keyEnd - found.start));
            line.understood = isUnderstood(bytes, found.equals + 1, found.start + found.length);
        }
        line.general = general;
        if (!line.understood && firstNotUnderstood == 0)
            firstNotUnderstood = bytes.left(found.start).count('\n') + 1;
        lines << line;
    }
    state = firstNotUnderstood == 0 ? State::Understood : State::NotUnderstood;
    if (state == State::NotUnderstood)
        warnOnce(saidNotUnderstood,
                 QStringLiteral("%1: line %2 holds a value Marivo does not write; Marivo reads it "
                                "as missing and keeps it as it is")
                     .arg(filePath)
                     .arg(firstNotUnderstood));
}

QVariantMap CIniGuard::values(const QStringList& keys) const
{
    if (state == State::Understood)
        return valuesIn(filePath, keys);
    if (state != State::NotUnderstood)
        return {};
    const QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("understood.ini"));
    QFile file(copy);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(understoodBytes()) < 0 ||
        !file.flush())
        return {};
    return valuesIn(copy, keys);
}

void CIniGuard::write(const QString& path, const QVariantMap& values)
{
    const CIniGuard file(path);
    if (file.state == State::Refused)
        return;
    if (file.state == State::NotUnderstood) {
        splice(path, values);
        return;
    }
    QSettings s(path, QSettings::IniFormat);
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        s.setValue(value.key(), value.value());
}

// Under QSettings' own lock, so that a writer of either kind waits for the other; the file is
// read again under it and replaced whole.
void CIniGuard::splice(const QString& path, const QVariantMap& values)
{
    const QMap<QString, QByteArray> encoded = encodedLines(values);
    if (encoded.size() != values.size()) {
        qWarning("%s: Marivo could not encode its settings and did not write them",
                 qPrintable(path));
        return;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock())
        return;
    const CIniGuard file(path);
    QSaveFile out(path);
    if (file.state == State::Refused || !out.open(QIODevice::WriteOnly))
        return;
    if (out.write(file.spliced(encoded)) >= 0)
        out.commit();
}

QByteArray CIniGuard::understoodBytes() const
{
    QByteArray kept;
    int from = 0;
    for (const Line& line : lines) {
        if (line.understood)
            continue;
        kept += bytes.mid(from, line.start - from);
        from = line.start + line.length;
    }
    return kept + bytes.mid(from);
}

QByteArray CIniGuard::spliced(const QMap<QString, QByteArray>& newLines) const
{
    QByteArray out;
    QStringList added;
    int from = 0;
    int addAt = -1; // the end of the last line of [General]
    for (const Line& line : lines) {
        if (!line.general)
            continue;
        if (addAt == -1 || line.isKey)
            addAt = line.start + line.length;
        const auto mine =
            std::find_if(newLines.keyBegin(), newLines.keyEnd(), [&](const QString& k) {
                return line.isKey && k.compare(line.key, keyCase) == 0;
            });
        if (mine == newLines.keyEnd())
            continue;
        out += bytes.mid(from, line.start - from) + newLines.value(*mine);
        from = line.start + line.length;
        added << *mine;
    }
    QByteArray rest;
    for (auto line = newLines.constBegin(); line != newLines.constEnd(); ++line)
        if (!added.contains(line.key()))
            rest += '\n' + line.value();
    if (rest.isEmpty())
        return out + bytes.mid(from);
    if (addAt == -1) // no [General] yet: it goes first
        return bytes.left(first) + "[General]" + rest + "\n\n" + bytes.mid(first);
    return out + bytes.mid(from, addAt - from) + rest + bytes.mid(addAt);
}
