#include "app/Marivo1F.h"
#include "app/QtBlackScreen.h"
#include "app/QtSaverScreens.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

template <class Window> QList<Window*> shown()
{
    QList<Window*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible())
            found << window;
    }
    return found;
}

// Notes, when a scene window shows, whether every black window had painted by then.
class SceneShowWatch : public QObject
{
public:
    int scenes = 0;
    int beforeBlack = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !qobject_cast<Marivo1F*>(o))
            return false;
        ++scenes;
        const QList<QtBlackScreen*> black = shown<QtBlackScreen>();
        beforeBlack += black.isEmpty() || std::any_of(black.begin(), black.end(),
                                                      [](auto* b) { return !b->hasPainted(); });
        return false;
    }
};

// Counts its frames of black.
class CountedBlack : public QtBlackScreen
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        QtBlackScreen::paintEvent(event);
    }
};

} // namespace

// The full-screen saver's order on every screen: black without GL, then the scene once every
// black window has painted, then the black gone once the scene's first frame has reached the
// screen.
class TestSaverScreens : public QObject
{
    Q_OBJECT

private slots:
    void blackThenScene();
    void blackAnswersEveryExpose();
};

void TestSaverScreens::blackThenScene()
{
    const QByteArray ini = "[General]\nSeaWave=2\n";
    const int scenes = QGuiApplication::screens().size();
    QTemporaryDir dir;
    QFile file(dir.filePath("Marivo.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size());
    file.close();
    QtSea::setSettingsDirectory(dir.path());
    SceneShowWatch watch;
    qApp->installEventFilter(&watch);
    auto saver = std::make_unique<QtSaverScreens>();
    // Black at once, and no scene window made yet.
    QCOMPARE(shown<QtBlackScreen>().size(), QGuiApplication::screens().size());
    QVERIFY(shown<Marivo1F>().isEmpty());
    QTRY_COMPARE(shown<Marivo1F>().size(), scenes);
    QCOMPARE(watch.beforeBlack, 0);
    // The black under the scene goes once the scene has shown.
    QTRY_VERIFY(shown<QtBlackScreen>().isEmpty());
    QCOMPARE(watch.scenes, scenes);
    saver.reset();
    qApp->removeEventFilter(&watch);
}

// A compositor's configure that changes nothing reaches the window as an expose only; the
// compositor waits for a new frame all the same.
void TestSaverScreens::blackAnswersEveryExpose()
{
    CountedBlack black;
    black.resize(64, 48);
    black.show();
    QVERIFY(QTest::qWaitForWindowExposed(&black));
    QTRY_VERIFY(black.hasPainted());
    for (int i = 1; i <= 2; ++i) {
        const int before = black.paints;
        QExposeEvent expose(QRegion(0, 0, 64, 48));
        QCoreApplication::sendEvent(black.windowHandle(), &expose);
        QTRY_VERIFY2(black.paints > before, qPrintable(QStringLiteral("expose %1").arg(i)));
    }
}

QTEST_MAIN(TestSaverScreens)
#include "tst_saverscreens.moc"
