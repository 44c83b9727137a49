/*
 * Builds the one list of settings that reading, writing and the scene's load and save all walk.
 * Each row starts in declared, which picks a control from the kind; the saver's rows then pass
 * through ofSaver, which changes owner and control and adds the words. The list is built on the
 * first call of all() and stays unchanged afterwards, so find can hand out pointers into it.
 */
#include "render/settingsfile/CSettingsTable.h"

#include <QColor>

namespace {

// byDefault must hold the type its kind stands for: CSettingsFile::read returns it unconverted
// when there is no file, and write compares it with a converted value.
CSetting declared(const char* key, CSetting::Kind kind, const QVariant& byDefault,
                  const CSetting::Scale& slider = {})
{
    CSetting setting;
    setting.key = QString::fromLatin1(key);
    setting.kind = kind;
    setting.byDefault = byDefault;
    setting.control = kind == CSetting::Bool     ? CSetting::CheckBox
                      : kind == CSetting::Colour ? CSetting::ColourButton
                      : kind == CSetting::Count  ? CSetting::Slider
                                                 : CSetting::NoControl;
    setting.slider = slider;
    return setting;
}

// A setting of the full-screen saver and hack mode, not of a scene: the dialog offers its words,
// or for the names of screens a tick per screen.
CSetting ofSaver(CSetting setting, const QStringList& choices = {})
{
    setting.owner = CSetting::Saver;
    // Replaces what declared chose: Screens arrives with NoControl and leaves with ScreenTicks,
    // while a count passed through here would lose its Slider.
    setting.control = setting.kind == CSetting::Choice  ? CSetting::ChoiceBox
                      : setting.kind == CSetting::Names ? CSetting::ScreenTicks
                                                        : CSetting::NoControl;
    setting.choices = choices;
    return setting;
}

} // namespace

const QVector<CSetting>& CSettingsTable::all()
{
    using S = CSetting;
    // In the order of Scale's fields: 2 to 100, single step 1, page step 10, a tick every 10.
    static const S::Scale waves{2, 100, 1, 10, 10};
    static const S::Scale drops{1000, 100000, 1, 10000, 10000};
    static const QVector<CSetting> table = {
        declared("Balloon", S::Bool, true),
        declared("BalloonColor", S::Colour, QColor(255, 0, 0)),
        declared("BalloonTexture", S::Bool, true),
        declared("Rain", S::Bool, true),
        declared("RainColor", S::Colour, QColor(85, 0, 127)),
        declared("RainDrop", S::Count, 20000, drops),
        declared("SeaColor", S::Colour, QColor(0, 0, 255)),
        declared("SeaFog", S::Bool, true),
        declared("SeaTextured", S::Bool, true),
        declared("SeaWave", S::Count, 10, waves),
        declared("SeaWired", S::Bool, false),
        declared("Tornado", S::Bool, true),
        declared("TornadoColor", S::Colour, QColor(192, 192, 192)),
        declared("TornadoDrop", S::Count, 20000, drops),
        declared("Flow", S::Bool, true),
        declared("Sound", S::Bool, true),
        // The screens that show the scene; none named: every screen.
        ofSaver(declared("Screens", S::Names, QStringList())),
        // What the saver does on battery power or in power-saving mode.
        ofSaver(declared("OnBattery", S::Choice, QStringLiteral("run")),
                {QStringLiteral("run"), QStringLiteral("still"), QStringLiteral("black")}),
    };
    return table;
}

const CSetting* CSettingsTable::find(const QString& key)
{
    // Keys compare with case, so "screens" finds nothing.
    for (const CSetting& setting : all()) {
        if (setting.key == key)
            return &setting;
    }
    return nullptr;
}
