/*
 * Checks a colour button from three sides: a mouse press that opens a colour dialog, the painting
 * of its colour, and the keyboard. The dialog blocks inside the simulated click, so a
 * ColorDialogAnswer must already be polling before the click is sent. Signal spies then tell an
 * accepted choice, which emits colorChange, from a cancelled one or a plain setColor(), which do
 * not.
 */
#include "settings/QtColorButton.h"
#include "tests/settings/colordialoganswer.h"

#include <QtTest>

class TestColorButton : public QObject
{
    Q_OBJECT

private slots:
    void pressAsksForColour_data();
    void pressAsksForColour();
    void swatchLeavesFourPixelFrame();
    void spaceClicksWithoutDialog();
};

void TestColorButton::pressAsksForColour_data()
{
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("pick");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("emitted");
    const QColor start(10, 20, 30);
    const QColor green(0, 200, 0);
    QTest::newRow("left, new colour") << int(Qt::LeftButton) << true << green << green << 1;
    // An invalid pick leaves the dialog on its opening colour; accepting it still emits once,
    // though nothing changed.
    QTest::newRow("right, same colour") << int(Qt::RightButton) << true << QColor() << start << 1;
    // Green is picked before the dialog is rejected, so a button that followed the dialog's
    // current colour would fail here.
    QTest::newRow("middle, cancelled") << int(Qt::MiddleButton) << false << green << start << 0;
}

void TestColorButton::pressAsksForColour()
{
    QFETCH(int, mouseButton);
    QFETCH(bool, accept);
    QFETCH(QColor, pick);
    QFETCH(QColor, expected);
    QFETCH(int, emitted);
    QWidget window;
    QtColorButton button(QColor(10, 20, 30), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changes(&button, &QtColorButton::colorChange);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QColor storedAtSignal;
    // Reads the button while the signal is being delivered: the new colour must be stored before
    // listeners hear of it.
    connect(&button, &QtColorButton::colorChange, this, [&] { storedAtSignal = button.color(); });

    ColorDialogAnswer user(accept, pick);
    QTest::mouseClick(&button, Qt::MouseButton(mouseButton));

    QCOMPARE(user.opened, 1);
    QCOMPARE(user.openedWith, QColor(10, 20, 30));
    QCOMPARE(user.parent, &button);
    QCOMPARE(user.options, QColorDialog::ColorDialogOptions());
    QVERIFY(!user.parentDown);
    // The guarded pointer is null only if the dialog was destroyed by the time the click returned.
    QVERIFY(user.dialog.isNull());
    QCOMPARE(changes.count(), emitted);
    if (emitted) {
        QCOMPARE(changes.at(0).at(0).value<QColor>(), expected);
        QCOMPARE(storedAtSignal, expected);
    }
    QCOMPARE(button.color(), expected);
    QCOMPARE(clicks.count(), 0);
}

void TestColorButton::swatchLeavesFourPixelFrame()
{
    const QColor magenta(255, 0, 255);
    QtColorButton button(Qt::black, nullptr);
    button.resize(40, 20);
    QSignalSpy changes(&button, &QtColorButton::colorChange);
    button.setColor(magenta);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(button.color(), magenta);

    const QImage face = button.grab().toImage();
    QCOMPARE(face.size(), QSize(40, 20));
    // A 40 x 20 face less 4 pixels on each side leaves 32 x 12: x 4 to 35, y 4 to 15.
    const QRect swatch(4, 4, 32, 12);
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const bool inside = swatch.contains(x, y);
            // The one-pixel ring around the swatch, x 3 to 36 and y 3 to 16, must not be magenta;
            // pixels further out go unchecked.
            const bool edge = swatch.adjusted(-1, -1, 1, 1).contains(x, y) && !inside;
            if (!inside && !edge)
                continue;
            QVERIFY2((face.pixelColor(x, y) == magenta) == inside,
                     qPrintable(QString("(%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestColorButton::spaceClicksWithoutDialog()
{
    QtColorButton button(Qt::red, nullptr);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QSignalSpy changes(&button, &QtColorButton::colorChange);
    // Rejects any colour dialog that would come up, so the test cannot hang on one.
    ColorDialogAnswer user(false);
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(user.opened, 0);
    QCOMPARE(changes.count(), 0);
}

QTEST_MAIN(TestColorButton)
#include "tst_colorbutton.moc"
