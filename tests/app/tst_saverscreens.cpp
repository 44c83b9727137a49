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

} // namespace

// The full-screen saver's order on every screen: black without GL, then the scene once every
// black window has painted, then the black gone once the scene's first frame has reached the
// screen.
class TestSaverScreens : public QObject
{
    Q_OBJECT

private slots:
    void blackThenScene();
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

QTEST_MAIN(TestSaverScreens)
#include "tst_saverscreens.moc"
