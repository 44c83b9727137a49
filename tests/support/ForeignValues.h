#ifndef FOREIGNVALUES_H
#define FOREIGNVALUES_H

#include <QByteArray>

#include <cctype>
#include <cstring>

// Values of a settings file that the program never writes, as QSettings would stream them in a
// @Variant(...): what a file edited by hand (or made to harm) may hold.
namespace ForeignValues {

// Four bytes, most significant first, as QDataStream writes a quint32.
inline QByteArray be32(quint32 v)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(v >> (24 - 8 * i));
    return bytes;
}

// raw as a value in a settings file: the bytes that would end the line, the key or the value or
// start an escape or a list become \xHH escapes, and so does a hex digit right after one.
inline QByteArray iniEscaped(const QByteArray& raw)
{
    QByteArray text;
    bool escaped = false;
    for (const char c : raw) {
        const bool special = c != '\0' && std::strchr("\\\";=,\n\r", c);
        escaped = uchar(c) >= 0x80 || special || (escaped && std::isxdigit(uchar(c)));
        if (escaped)
            text += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        else
            text += c;
    }
    return text;
}

// A @Variant(...) value: the variant's type and data as QSettings streams them.
inline QByteArray variantValue(quint32 type, const QByteArray& data)
{
    return "@Variant(" + iniEscaped(be32(type) + data) + ')';
}

// A list holding a list holding ... depth lists deep, an int at the bottom.
inline QByteArray nestedLists(int depth)
{
    return variantValue(9, be32(1) + (be32(9) + be32(1)).repeated(depth - 1) + be32(2) + be32(0));
}

} // namespace ForeignValues

#endif
