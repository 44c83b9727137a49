#include "render/settingsfile/CIniFile.h"

#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringList>

#include <QSet>

#include <cstring>

namespace {

#ifdef Q_OS_WIN
const Qt::CaseSensitivity keyCase = Qt::CaseInsensitive;
const char* const lineEnd = "\r\n";
#else
const Qt::CaseSensitivity keyCase = Qt::CaseSensitive;
const char* const lineEnd = "\n";
#endif

// A list longer than this is no setting's: it reads as not understood rather than as a list of a
// million empty names.
constexpr int maxItems = 256;

// A process reads and writes its file again and again (every run flag): it says so once.
void warnOnce(bool& said, const QString& text)
{
    if (said)
        return;
    said = true;
    qWarning("%s", qPrintable(text));
}

bool saidMissing = false;
bool saidNotUnderstood = false;
bool saidUnplaced = false;

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isBlank(char c)
{
    return isSpace(c) || isLineBreak(c);
}

int skipBlanks(const QByteArray& data, int i)
{
    while (i < data.size() && isBlank(data.at(i)))
        ++i;
    return i;
}

// A line of the file, with its first '=' outside quotes (or -1).
struct RawLine
{
    int start = 0;
    int length = 0;
    int equals = -1;
};

// The next line from pos. Leading blanks, empty lines and whole-line comments are skipped; a
// backslash takes the next character with it (a line break too, so the line goes on), quotes
// hold line breaks, ';' and '='; outside quotes ';' ends the line (the rest is a comment, the
// next call skips it). False at the end. Each byte is looked at once.
bool nextLine(const QByteArray& data, int& pos, RawLine& line)
{
    const int size = data.size();
    int start = skipBlanks(data, pos);
    bool inQuotes = false;
    line.equals = -1;
    int i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=' && !inQuotes && line.equals == -1) {
            line.equals = i - 1;
        } else if (isLineBreak(c)) {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\' && i < size) {
            const char escaped = data.at(i++);
            if (i < size && isLineBreak(escaped) && isLineBreak(data.at(i)) &&
                data.at(i) != escaped)
                ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && i == start + 1) {
            while (i < size && !isLineBreak(data.at(i)))
                ++i;
            i = skipBlanks(data, i);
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

// Whether a section line names [General]: its name up to ']' within the line, without blanks
// and without case.
bool isGeneral(const QByteArray& data, int start, int length)
{
    int end = start + 1;
    while (end < start + length && data.at(end) != ']')
        ++end;
    return qstricmp(data.mid(start + 1, end - start - 1).trimmed().constData(), "general") == 0;
}

int hexValue(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// A key as the file spells it: '\' stands for '/', %XX and %UXXXX for characters. A key with a
// slash is a key of a group, never one of the program's.
QString keyOf(const QByteArray& spelt)
{
    QString key;
    int i = 0;
    while (i < spelt.size()) {
        const char c = spelt.at(i);
        const bool wide = c == '%' && i + 1 < spelt.size() && spelt.at(i + 1) == 'U';
        const int digits = wide ? 4 : 2;
        const int from = i + (wide ? 2 : 1);
        int code = 0;
        bool escaped = c == '%' && from + digits <= spelt.size();
        for (int k = 0; escaped && k < digits; ++k) {
            const int digit = hexValue(spelt.at(from + k));
            escaped = digit >= 0;
            code = code * 16 + digit;
        }
        if (escaped) {
            key += QChar(ushort(code));
            i = from + digits;
            continue;
        }
        key += c == '\\' ? QLatin1Char('/') : QLatin1Char(c);
        ++i;
    }
    return key;
}

int digitValue(char c, int base)
{
    const int value = hexValue(c);
    return value >= 0 && value < base ? value : -1;
}

// The item a value's text is read into: raw bytes are UTF-8, escapes stand for characters.
class Item
{
public:
    void addByte(char c) { pending += c; }
    void addChar(QChar c)
    {
        flush();
        text += c;
        chopLimit = text.size();
    }
    // Blanks at the end of an unquoted item fall away, but not escaped ones.
    void chopBlanks()
    {
        flush();
        int n = text.size();
        while (n > chopLimit &&
               (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
            --n;
        text.truncate(n);
    }
    bool take(QString& out)
    {
        flush();
        out = text;
        text.clear();
        chopLimit = 0;
        const bool ok = valid;
        valid = true;
        return ok && !out.contains(QChar(0xfeff));
    }

private:
    void flush()
    {
        if (pending.isEmpty())
            return;
        const QString decoded = QString::fromUtf8(pending);
        valid = valid && decoded.toUtf8() == pending;
        text += decoded;
        pending.clear();
    }

    QByteArray pending;
    QString text;
    int chopLimit = 0;
    bool valid = true;
};

// The escape after a backslash at i, added to the item (nothing for a line break or an unknown
// escape); returns where the value goes on. A number escape (\x hex, \ octal) takes every digit
// that follows and keeps 16 bits.
int unescape(const QByteArray& data, int i, int to, Item& item)
{
    static const char codes[] = "a\ab\bf\fn\nr\rt\tv\v\"\"?\?''\\\\";
    const char c = data.at(i++);
    for (int k = 0; codes[k]; k += 2) {
        if (c == codes[k]) {
            item.addChar(QLatin1Char(codes[k + 1]));
            return i;
        }
    }
    const int base = c == 'x' ? 16 : digitValue(c, 8) >= 0 ? 8 : 0;
    if (base == 16 && (i >= to || digitValue(data.at(i), 16) < 0))
        return i;
    if (base == 0) {
        if (isLineBreak(c) && i < to && isLineBreak(data.at(i)) && data.at(i) != c)
            ++i;
        return i;
    }
    quint32 value = base == 8 ? quint32(c - '0') : 0;
    for (int digit; i < to && (digit = digitValue(data.at(i), base)) >= 0; ++i)
        value = (value * quint32(base) + quint32(digit)) & 0xffff;
    item.addChar(QChar(ushort(value)));
    return i;
}

int skipSpaces(const QByteArray& data, int i, int to)
{
    while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
        ++i;
    return i;
}

// The value between from and to: its items (one unless unquoted commas part them). False when
// some item cannot be read (no UTF-8, a byte-order mark) or there are too many.
bool itemsOf(const QByteArray& data, int from, int to, QStringList& items)
{
    Item item;
    QString text;
    bool inQuotes = false;
    bool quoted = false;
    int i = skipSpaces(data, from, to);
    while (i < to) {
        const char c = data.at(i++);
        if (c == '\\') {
            if (i < to)
                i = unescape(data, i, to, item);
        } else if (c == '"') {
            inQuotes = !inQuotes;
            quoted = true;
            if (!inQuotes)
                i = skipSpaces(data, i, to);
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                item.chopBlanks();
            if (!item.take(text) || items.size() == maxItems)
                return false;
            items << text;
            quoted = false;
            i = skipSpaces(data, i, to);
        } else {
            item.addByte(c);
        }
    }
    if (!quoted)
        item.chopBlanks();
    if (!item.take(text))
        return false;
    items << text;
    return true;
}

const QString variantPrefix = QStringLiteral("@Variant(");

// A colour as the program streams it in a variant: type 67, then the colour model (invalid or
// RGB), alpha, red, green, blue and padding, 16 bits each, big-endian.
QByteArray streamedColour(const QColor& colour)
{
    QByteArray bytes("\0\0\0\x43", 4);
    const QRgba64 rgba = colour.rgba64();
    const quint16 parts[] = {colour.isValid() ? rgba.alpha() : quint16(0xffff),
                             colour.isValid() ? rgba.red() : quint16(0),
                             colour.isValid() ? rgba.green() : quint16(0),
                             colour.isValid() ? rgba.blue() : quint16(0), 0};
    bytes += char(colour.isValid() ? 1 : 0);
    for (const quint16 part : parts) {
        bytes += char(part >> 8);
        bytes += char(part & 0xff);
    }
    return bytes;
}

// The colour in a variant's text, or an invalid variant for any other.
QVariant colourIn(const QString& item)
{
    if (item.size() != variantPrefix.size() + 4 + 11 + 1 || !item.startsWith(variantPrefix) ||
        !item.endsWith(QLatin1Char(')')))
        return QVariant();
    QByteArray streamed;
    for (const QChar c : item.mid(variantPrefix.size(), 4 + 11)) {
        if (c.unicode() > 0xff)
            return QVariant();
        streamed += char(c.unicode());
    }
    const auto part = [&](int k) {
        return quint16(uchar(streamed.at(5 + 2 * k)) << 8 | uchar(streamed.at(6 + 2 * k)));
    };
    if (!streamed.startsWith(QByteArray("\0\0\0\x43", 4)))
        return QVariant();
    if (streamed.at(4) == 0)
        return QColor();
    if (streamed.at(4) != 1)
        return QVariant();
    return QColor::fromRgba64(part(1), part(2), part(3), part(0));
}

// What a value's items stand for: text, a list, a colour, nothing ("@Invalid()"); false for any
// other "@" form ("@@" stands for "@").
bool valueOf(const QStringList& items, QVariant& value)
{
    QStringList texts;
    for (const QString& item : items) {
        if (!item.startsWith(QLatin1Char('@'))) {
            texts << item;
        } else if (item.startsWith(QLatin1String("@@"))) {
            texts << item.mid(1);
        } else if (items.size() > 1) {
            return false;
        } else if (item == QLatin1String("@Invalid()")) {
            value = QVariant();
            return true;
        } else {
            value = colourIn(item);
            return value.isValid();
        }
    }
    value = texts.size() == 1 ? QVariant(texts.first()) : QVariant(texts);
    return true;
}

// Text as the file keeps it: escapes for control characters, quotes and backslashes, \x for
// other bytes of a variant (and a hex digit right after a number escape), quotes around text
// with ';', ',' or '=' or a blank at either end.
QByteArray escaped(const QString& text, bool streamed)
{
    QByteArray out;
    bool needsQuotes = false;
    bool escapeNextDigit = false;
    for (const QChar qc : text) {
        const ushort ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextDigit && ch < 0x80 && hexValue(char(ch)) >= 0) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextDigit = false;
        static const char codes[] = "\aa\bb\ff\nn\rr\tt\vv\"\"\\\\";
        const char* code = ch > 0 && ch < 0x80 ? std::strchr(codes, char(ch)) : nullptr;
        if (ch == 0) {
            out += "\\0";
            escapeNextDigit = true;
        } else if (code && (code - codes) % 2 == 0) {
            out += '\\';
            out += code[1];
        } else if (ch <= 0x1f || ch == 0x7f || (streamed && ch >= 0x80)) {
            out += "\\x" + QByteArray::number(ch, 16);
            escapeNextDigit = true;
        } else if (ch >= 0x80) {
            out += QString(qc).toUtf8();
        } else {
            out += char(ch);
        }
    }
    if (needsQuotes || (!out.isEmpty() && (out.startsWith(' ') || out.endsWith(' '))))
        out = '"' + out + '"';
    return out;
}

// Where a key goes among the keys of [General]: before the first that sorts after it, as a file
// the program wrote from scratch has them.
bool sortsBefore(const QString& a, const QString& b)
{
    return keyCase == Qt::CaseInsensitive ? a.toLower() < b.toLower() : a < b;
}

} // namespace

CIniFile::CIniFile(const QString& path) : filePath(path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (!info.isFile()) {
        state = State::Refused;
        warnOnce(saidMissing, QStringLiteral("%1 is not a file: Marivo reads it as missing and "
                                             "does not write it")
                                  .arg(path));
        return;
    }
    QFile file(path);
    // An unreadable file reads as empty.
    state = State::Read;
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
    parse();
}

CIniFile CIniFile::fromBytes(const QByteArray& bytes, const QString& name)
{
    CIniFile file;
    file.filePath = name;
    file.state = bytes.size() > maxSize ? State::Refused : State::Read;
    if (file.state == State::Read) {
        file.bytes = bytes;
        file.parse();
    }
    return file;
}

void CIniFile::parse()
{
    first = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    bool inGeneral = true;
    int pos = first;
    RawLine raw;
    while (nextLine(bytes, pos, raw)) {
        Line line;
        line.start = raw.start;
        line.length = raw.length;
        if (bytes.at(raw.start) == '[') {
            inGeneral = isGeneral(bytes, raw.start, raw.length);
            if (inGeneral)
                general << line;
            continue;
        }
        if (!inGeneral || raw.equals == -1)
            continue;
        int keyEnd = raw.equals;
        while (keyEnd > raw.start && isSpace(bytes.at(keyEnd - 1)))
            --keyEnd;
        // A byte-order mark before a key (files put together, an editor's) is none of the key's.
        int keyStart = raw.start;
        while (keyEnd - keyStart >= 3 && bytes.mid(keyStart, 3) == "\xef\xbb\xbf")
            keyStart += 3;
        line.isKey = true;
        line.key = keyOf(bytes.mid(keyStart, keyEnd - keyStart));
        line.valueStart = raw.equals + 1;
        general << line;
    }
}

const CIniFile::Line* CIniFile::lastLineOf(const QString& key) const
{
    for (auto line = general.crbegin(); line != general.crend(); ++line) {
        if (line->isKey && line->key.compare(key, keyCase) == 0)
            return &*line;
    }
    return nullptr;
}

bool CIniFile::decode(const Line& line, QVariant& value) const
{
    QStringList items;
    return itemsOf(bytes, line.valueStart, line.start + line.length, items) &&
           valueOf(items, value);
}

QHash<QString, CIniFile::Meaning> CIniFile::meanings() const
{
    QHash<QString, Meaning> all;
    for (const Line& line : general) {
        if (!line.isKey)
            continue;
        Meaning meaning;
        meaning.understood = decode(line, meaning.value);
        all.insert(keyCase == Qt::CaseInsensitive ? line.key.toLower() : line.key, meaning);
    }
    return all;
}

bool CIniFile::saysTheSame(const CIniFile& before, const QMap<QString, QByteArray>& texts) const
{
    QHash<QString, Meaning> wanted = before.meanings();
    for (auto text = texts.constBegin(); text != texts.constEnd(); ++text) {
        const QString key = keyCase == Qt::CaseInsensitive ? text.key().toLower() : text.key();
        wanted[key] = fromBytes("k=" + text.value()).meanings().value(QStringLiteral("k"));
    }
    return meanings() == wanted;
}

QVariant CIniFile::value(const QString& key) const
{
    const Line* line = lastLineOf(key);
    if (!line)
        return QVariant();
    QVariant value;
    if (decode(*line, value))
        return value;
    warnOnce(saidNotUnderstood,
             QStringLiteral("%1: line %2 holds a value of %3 that Marivo does not understand; "
                            "Marivo reads it as missing and keeps it as it is")
                 .arg(filePath)
                 .arg(bytes.left(line->start).count('\n') + 1)
                 .arg(key));
    return QVariant();
}

QByteArray CIniFile::spliced(const QMap<QString, QByteArray>& texts) const
{
    const QByteArray eol = bytes.contains("\r\n") || (!bytes.contains('\n') && *lineEnd == '\r')
                               ? QByteArray("\r\n")
                               : QByteArray("\n");
    // Each byte position of the file, with what goes in its place or before it.
    QMap<int, QByteArray> before;
    QMap<int, int> replaced; // line start -> line length
    int afterLast = -1;      // the end of the last line of [General]
    QStringList placed;
    QSet<QString> present;
    for (const Line& line : general) {
        if (line.isKey)
            present << (keyCase == Qt::CaseInsensitive ? line.key.toLower() : line.key);
    }
    const auto isPresent = [&](const QString& key) {
        return present.contains(keyCase == Qt::CaseInsensitive ? key.toLower() : key);
    };
    for (const Line& line : general) {
        if (afterLast == -1 || line.isKey)
            afterLast = line.start + line.length;
        if (!line.isKey)
            continue;
        for (auto text = texts.constBegin(); text != texts.constEnd(); ++text) {
            if (text.key().compare(line.key, keyCase) == 0) {
                before[line.start] += text.key().toUtf8() + '=' + text.value();
                replaced[line.start] = line.length;
                placed << text.key();
            } else if (!placed.contains(text.key()) && sortsBefore(text.key(), line.key) &&
                       !isPresent(text.key())) {
                before[line.start] += text.key().toUtf8() + '=' + text.value() + eol;
                placed << text.key();
            }
        }
    }
    QByteArray added;
    for (auto text = texts.constBegin(); text != texts.constEnd(); ++text) {
        if (!placed.contains(text.key()))
            added += eol + text.key().toUtf8() + '=' + text.value();
    }
    if (afterLast == -1 && !added.isEmpty()) {
        // No [General] yet: it goes first.
        const QByteArray rest = bytes.mid(first);
        const QByteArray head = bytes.left(first) + "[General]" + added + eol;
        return rest.trimmed().isEmpty() ? head : head + eol + rest;
    }
    if (!added.isEmpty())
        before[afterLast] += added;
    QByteArray out;
    int from = 0;
    for (auto at = before.constBegin(); at != before.constEnd(); ++at) {
        out += bytes.mid(from, at.key() - from) + at.value();
        from = at.key() + replaced.value(at.key(), 0);
    }
    return out + bytes.mid(from);
}

QByteArray CIniFile::encoded(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Int:
        return QByteArray::number(value.toInt());
    case QMetaType::QColor: {
        const QByteArray streamed = streamedColour(value.value<QColor>());
        return escaped(variantPrefix + QString::fromLatin1(streamed.constData(), streamed.size()) +
                           QLatin1Char(')'),
                       true);
    }
    case QMetaType::QStringList: {
        // As QSettings keeps no items, apart from one empty item.
        if (value.toStringList().isEmpty())
            return "@Invalid()";
        QByteArrayList items;
        for (const QString& item : value.toStringList())
            items << escaped(item.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + item : item,
                             false);
        return items.join(", ");
    }
    default:
        break;
    }
    const QString text = value.toString();
    return escaped(text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text, false);
}

// Under a lock of its own beside the file, the one every copy of the program has taken to write
// it, so that writers wait for one another; the file is read again under it and replaced whole.
bool CIniFile::write(const QString& path, const QMap<QString, QByteArray>& texts)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return false;
    const CIniFile file(path);
    if (file.state == State::Refused)
        return false;
    // Lines added after a quote that is never closed, or in place of one that took the next
    // lines with it, would change what other lines say: such a file is left as it is.
    const QByteArray spliced = file.spliced(texts);
    if (!fromBytes(spliced).saysTheSame(file, texts)) {
        warnOnce(saidUnplaced,
                 QStringLiteral("%1: Marivo cannot write its settings there without changing what "
                                "other lines say (a quote left open?); it leaves the file as it is")
                     .arg(path));
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(spliced) < 0)
        return false;
    return out.commit();
}
