#include "render/settingsfile/CSetting.h"

#include "render/settingsfile/CIniFile.h"

#include <QColor>

#include <algorithm>
#include <limits>

namespace {

QColor colourFrom(const QVariant& value)
{
    QColor colour;
    const QString name = value.toString();
    // An empty or unknown name leaves the colour invalid, which reads as black.
    if (QColor::isValidColor(name))
        colour.setNamedColor(name);
    return colour;
}

// Read wide and held to the int range: a count beyond it is the most or the least there is, not
// whatever its low bits make.
int countFrom(const QVariant& value)
{
    bool ok = false;
    const qlonglong count = value.toLongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int>(std::clamp<qlonglong>(count, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// One name is a list of one; empty names are no names.
QStringList namesFrom(const QVariant& value)
{
    QStringList names = value.userType() == QMetaType::QStringList ? value.toStringList()
                                                                   : QStringList{value.toString()};
    names.removeAll(QString());
    return names;
}

} // namespace

QVariant CSetting::fromFile(const QVariant& stored) const
{
    switch (kind) {
    case Bool:
        return stored.toBool();
    case Count:
        return countFrom(stored);
    case Colour:
        return colourFrom(stored);
    case Names:
        return stored.isValid() ? namesFrom(stored) : QStringList();
    case Choice: {
        const QString word =
            stored.userType() == QMetaType::QString ? stored.toString().trimmed() : QString();
        return choices.contains(word) ? word : byDefault;
    }
    }
    return byDefault;
}

QByteArray CSetting::toFile(const QVariant& value) const
{
    switch (kind) {
    case Bool:
        return CIniFile::encoded(value.toBool());
    case Count:
        return CIniFile::encoded(value.toInt());
    case Colour:
        return CIniFile::encoded(value.value<QColor>());
    case Names:
        return CIniFile::encoded(value.toStringList());
    case Choice:
        break;
    }
    return CIniFile::encoded(fromFile(value).toString());
}
