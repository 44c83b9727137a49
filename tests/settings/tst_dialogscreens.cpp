#include "render/view/QtSea.h"
#include "settings/Marivo3F.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/SettingsText.h"
#include "tests/support/testsupport.h"
#include "tools/RandrMonitors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <X11/Xlib.h>

#include <cstdio>
#include <memory>

// The full-screen saver's part of the settings dialog on two screens side by side: one wide X
// screen split into two monitors that this process declares before Qt starts, as in
// tests/e2e/tst_twoscreens.cpp.
namespace {

const QRect leftScreen(0, 0, 1920, 1080);
const QRect rightScreen(1920, 0, 1280, 1024);

// A monitor that is not connected here, as the file remembers it.
const QString gone = QStringLiteral("GONE-7|Acme|Wide 27|S-42");

// What the file keeps for a connected screen: Qt's name, manufacturer, model and serial number
// between bars, empty fields at the end left out.
QString entryText(const QScreen* screen)
{
    QStringList fields{screen->name(), screen->manufacturer(), screen->model(),
                       screen->serialNumber()};
    while (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    return fields.join('|');
}

// "{0}" and "{1}" stand for the entries of the first and the second screen, "{gone}" for the
// remembered one.
QStringList filled(QStringList texts)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QString& text : texts) {
        text.replace("{0}", entryText(screens.value(0)));
        text.replace("{1}", entryText(screens.value(1)));
        text.replace("{gone}", gone);
    }
    return texts;
}

// The lines of the list: "x " for a tick, "- " for none, then the line's text.
QStringList ticks(const QListWidget& list)
{
    QStringList lines;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* item = list.item(row);
        lines << (item->checkState() == Qt::Checked ? "x " : "- ") + item->text();
    }
    return lines;
}

struct Fixture : SettingsFolder
{
    // The settings file with the saver's settings given (none where they are empty).
    bool writeSaver(const QStringList& screens, const QString& onBattery = {}) const
    {
        if (!write("[General]\nSound=false\n"))
            return false;
        QSettings file(ini(), QSettings::IniFormat);
        if (!screens.isEmpty())
            file.setValue("Screens", filled(screens));
        if (!onBattery.isEmpty())
            file.setValue("OnBattery", onBattery);
        file.sync();
        return file.status() == QSettings::NoError;
    }
    std::unique_ptr<Marivo3F> shownDialog() const
    {
        QtSea::setSettingsDirectory(path());
        auto d = std::make_unique<Marivo3F>();
        d->show();
        return QTest::qWaitForWindowExposed(d.get()) ? std::move(d) : nullptr;
    }
};

QListWidget* screenList(const QDialog& d)
{
    return d.findChild<QListWidget*>("Screens");
}

// Ticks or unticks the lines given, from the keyboard, as a user would.
void toggle(QListWidget* list, const QList<int>& rows)
{
    list->setFocus();
    for (int row : rows) {
        list->setCurrentRow(row);
        QTest::keyClick(list, Qt::Key_Space);
    }
}

void clickOk(const QDialog& d)
{
    QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
}

} // namespace

class TestDialogScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ticksShowScreens_data();
    void ticksShowScreens();
    void okWritesTheTickedOnes_data();
    void okWritesTheTickedOnes();
    void everyScreenTickedWritesNoKey_data();
    void everyScreenTickedWritesNoKey();
    void escapeLeavesTheFile_data();
    void escapeLeavesTheFile();
    void onBatteryWritten_data();
    void onBatteryWritten();
};

void TestDialogScreens::initTestCase()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens[0]->geometry(), leftScreen);
    QCOMPARE(screens[1]->geometry(), rightScreen);
    QCOMPARE(QGuiApplication::primaryScreen(), screens[0]);
    for (const QScreen* screen : screens) {
        QVERIFY(!screen->name().isEmpty());
        QVERIFY(!entryText(screen).contains('\\'));
    }
}

void TestDialogScreens::ticksShowScreens_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("lines");
    const QString first = QStringLiteral("%1: 1920 × 1080, primary");
    const QString second = QStringLiteral("%1: 1280 × 1024");
    QTest::newRow("no setting: every screen")
        << QStringList() << QStringList{"x " + first, "x " + second};
    QTest::newRow("the second and a remembered one")
        << QStringList{"{1}", gone}
        << QStringList{"- " + first, "x " + second, "x GONE-7 (Acme Wide 27): not connected"};
    QTest::newRow("only a remembered one")
        << QStringList{gone}
        << QStringList{"- " + first, "- " + second, "x GONE-7 (Acme Wide 27): not connected"};
}

// A line per connected screen with its name, size and which is the primary one, then the
// remembered ones not connected, each ticked as the file says; the note says what happens when
// none of them is there.
void TestDialogScreens::ticksShowScreens()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, lines);
    const QList<QScreen*> screens = QGuiApplication::screens();
    lines[0] = lines[0].arg(screens[0]->name());
    lines[1] = lines[1].arg(screens[1]->name());
    Fixture f;
    QVERIFY(f.writeSaver(stored));
    const auto d = f.shownDialog();
    QVERIFY(d);
    QListWidget* list = screenList(*d);
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QCOMPARE(ticks(*list), lines);
    QStringList notes;
    for (const QLabel* label : list->parentWidget()->findChildren<QLabel*>())
        notes << label->text().simplified();
    QVERIFY2(notes.filter("With none of the ticked connected, the primary screen shows the "
                          "scene.")
                     .size() == 1,
             qPrintable(notes.join('\n')));
}

void TestDialogScreens::okWritesTheTickedOnes_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<int>>("toggled");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("the second unticked") << QStringList() << QList<int>{1} << QStringList{"{0}"};
    QTest::newRow("the first unticked") << QStringList() << QList<int>{0} << QStringList{"{1}"};
    QTest::newRow("the first ticked, the remembered one kept")
        << QStringList{"{1}", gone} << QList<int>{0} << QStringList{"{0}", "{1}", gone};
    QTest::newRow("the remembered one unticked")
        << QStringList{"{1}", gone} << QList<int>{2} << QStringList{"{1}"};
    QTest::newRow("nothing ticked: the primary")
        << QStringList() << QList<int>{0, 1} << QStringList{"{0}"};
}

// OK writes the entries of the ticked screens into the real file; the preview stays as it was.
void TestDialogScreens::okWritesTheTickedOnes()
{
    QFETCH(QStringList, stored);
    QFETCH(QList<int>, toggled);
    QFETCH(QStringList, written);
    Fixture f;
    QVERIFY(f.writeSaver(stored));
    const auto d = f.shownDialog();
    QVERIFY(d);
    const QtSea* preview = d->findChild<QtSea*>();
    const QStringList scene = SettingsText::sceneState(*preview);
    toggle(screenList(*d), toggled);
    QCOMPARE(SettingsText::sceneState(*preview), scene);
    clickOk(*d);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(QSettings(f.ini(), QSettings::IniFormat).value("Screens").toStringList(),
             filled(written));
    QVERIFY(!TestSupport::keysIn(f.ini()).contains("OnBattery"));
}

void TestDialogScreens::everyScreenTickedWritesNoKey_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<int>>("toggled");
    QTest::addColumn<bool>("keyKept");
    QTest::newRow("nothing touched") << QStringList() << QList<int>() << false;
    QTest::newRow("unticked and ticked again") << QStringList() << QList<int>{1, 1} << false;
    QTest::newRow("a file that had the key")
        << QStringList{"{1}", gone} << QList<int>{0, 2} << true;
}

// Every connected screen and no other ticked is every screen, as without the setting: a file
// without the key gets none, one with the key an empty list (nothing after the "=").
void TestDialogScreens::everyScreenTickedWritesNoKey()
{
    QFETCH(QStringList, stored);
    QFETCH(QList<int>, toggled);
    QFETCH(bool, keyKept);
    Fixture f;
    QVERIFY(f.writeSaver(stored));
    const auto d = f.shownDialog();
    QVERIFY(d);
    toggle(screenList(*d), toggled);
    clickOk(*d);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(TestSupport::keysIn(f.ini()).contains("Screens"), keyKept);
    const QList<QByteArray> lines = TestSupport::fileBytes(f.ini()).split('\n');
    QCOMPARE(lines.contains("Screens=@Invalid()"), keyKept);
    QCOMPARE(TestSupport::keysIn(f.ini()).contains("SeaWave"), true);
}

void TestDialogScreens::escapeLeavesTheFile_data()
{
    QTest::addColumn<bool>("onTicks");
    QTest::newRow("pressed on the battery choice") << false;
    QTest::newRow("pressed on the ticks") << true;
}

// Ticks and the battery choice changed, then Escape where the focus is: the file stays byte for
// byte.
void TestDialogScreens::escapeLeavesTheFile()
{
    QFETCH(bool, onTicks);
    Fixture f;
    QVERIFY(f.writeSaver({"{1}", gone}, "still"));
    const auto d = f.shownDialog();
    QVERIFY(d);
    // Keys go where the focus is only in the active window.
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    const QByteArray before = TestSupport::fileBytes(f.ini());
    toggle(screenList(*d), {0, 1, 2});
    auto* battery = d->findChild<QComboBox*>("OnBattery");
    QVERIFY(battery);
    battery->setFocus();
    QTest::keyClicks(battery, "Black");
    QCOMPARE(battery->currentText(), QString("Black"));
    if (onTicks)
        screenList(*d)->setFocus();
    QWidget* focus = QApplication::focusWidget();
    QCOMPARE(focus, onTicks ? static_cast<QWidget*>(screenList(*d)) : battery);
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(TestSupport::fileBytes(f.ini()), before);
}

void TestDialogScreens::onBatteryWritten_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("stand still") << QString() << "Stand"
                                 << "still";
    QTest::newRow("black") << QString() << "Black"
                           << "black";
    QTest::newRow("keep running, no key before") << QString() << "Keep" << QString();
    QTest::newRow("keep running after black") << "black"
                                              << "Keep"
                                              << "run";
}

// The choice offers its three words as a user reads them and writes the file's word with OK;
// the default stays out of a file that had no key.
void TestDialogScreens::onBatteryWritten()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Fixture f;
    QVERIFY(f.writeSaver({}, stored));
    const auto d = f.shownDialog();
    QVERIFY(d);
    auto* battery = d->findChild<QComboBox*>("OnBattery");
    QVERIFY(battery);
    QStringList offered;
    for (int i = 0; i < battery->count(); ++i)
        offered << battery->itemText(i);
    QCOMPARE(offered, (QStringList{"Keep running", "Stand still", "Black"}));
    battery->setFocus();
    QTest::keyClicks(battery, typed);
    QVERIFY(battery->currentText().startsWith(typed));
    clickOk(*d);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(TestSupport::keysIn(f.ini()).contains("OnBattery"), !written.isEmpty());
    QCOMPARE(QSettings(f.ini(), QSettings::IniFormat).value("OnBattery").toString(), written);
}

int main(int argc, char** argv)
{
    qputenv("QT_FONT_DPI", "96");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 sees monitors only through the Xinerama view.
    qputenv("QT_XCB_NO_XRANDR", "1");
#endif
    // The server keeps the monitors while this connection stays open.
    Display* display = XOpenDisplay(nullptr);
    // The server refuses to delete its automatic monitor, which the first declared one replaces
    // anyway; Xlib would end the process on that refusal (Qt, once started, ignores such
    // errors as well).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (!display || !RandrMonitors::declare(display, {RandrMonitors::areaOf(leftScreen),
                                                      RandrMonitors::areaOf(rightScreen)})) {
        std::fprintf(stderr, "the two monitors could not be declared\n");
        return 1;
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName("Marivo");
        TestDialogScreens test;
        result = QTest::qExec(&test, argc, argv);
    }
    XCloseDisplay(display);
    return result;
}

#include "tst_dialogscreens.moc"
