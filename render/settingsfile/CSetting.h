#ifndef CSETTING_H
#define CSETTING_H

#include <QString>
#include <QStringList>
#include <QVariant>

// One setting of the settings file, declared once: its key, its kind, its value when there is no
// file, what the settings dialog offers for it and whose it is. The file's view of a value
// (text, a list of texts, a colour, or nothing) becomes a value of the setting's kind through
// fromFile, whatever the file held; toFile gives the text the file keeps for a value.
struct CSetting
{
    enum Kind {
        Bool,   // bool: any text but "", "0" and "false" is true
        Count,  // int: a whole number, held to the int range, otherwise 0
        Colour, // QColor: as the program writes it, or a colour's name; otherwise invalid
        Names,  // QStringList: a list of names, missing or empty meaning none
        Choice, // QString: one of choices; anything else is the default
    };
    // What uses the setting: the scene (through its getters and setters) or the full-screen
    // saver and hack mode.
    enum Owner { Scene, Saver };
    // What the settings dialog offers for it: for a choice a list of its words, for the saver's
    // screens a tick per screen.
    enum Control { NoControl, CheckBox, ColourButton, Slider, ChoiceBox, ScreenTicks };

    // The scale of the slider the settings dialog offers for a count.
    struct Scale
    {
        int minimum = 0;
        int maximum = 0;
        int singleStep = 0;
        int pageStep = 0;
        int tickInterval = 0;
    };

    QString key;
    Kind kind = Bool;
    Owner owner = Scene;
    QVariant byDefault;
    Control control = NoControl;
    Scale slider;
    // The words a choice understands.
    QStringList choices;

    // A value as the file gave it (an invalid variant when missing or not understood), in the
    // setting's own form.
    QVariant fromFile(const QVariant& stored) const;
    // The value, in the setting's form, as the file keeps it (the text after "key=").
    QByteArray toFile(const QVariant& value) const;
};

#endif
