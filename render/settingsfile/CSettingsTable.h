#ifndef CSETTINGSTABLE_H
#define CSETTINGSTABLE_H

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QtSea;

// One setting of the scene: its key in the settings file, what it holds, its value when there is
// no file, the slider the settings dialog offers for a count, and how to read it from and give
// it to a scene.
struct CSetting
{
    enum Type { Bool, Count, Colour };

    struct Slider
    {
        int minimum = 0;
        int maximum = 0;
        int singleStep = 0;
        int pageStep = 0;
        int tickInterval = 0;
    };

    QString key;
    Type type = Bool;
    QVariant byDefault;
    Slider slider;
    // The value in the form the file keeps it: bool, int or QColor.
    std::function<QVariant(const QtSea&)> get;
    // Takes a value of that form; one read from the file goes through fromFile first.
    std::function<void(QtSea&, const QVariant&)> set;

    // A value as the file gave it, in the setting's own form: text other than "", "0" and
    // "false" is true, a count that is no whole number (or beyond 64 bits) is 0 and one beyond
    // the int range is held to it, a colour is read by its name and is invalid (black) when it
    // has none.
    QVariant fromFile(const QVariant& stored) const;
};

class CSettingsTable
{
public:
    // Every setting, in the order the file is read and written.
    static const QVector<CSetting>& all();
    // Null for a key that is no setting (a run flag, for one).
    static const CSetting* find(const QString& key);
};

#endif
