#include "render/view/QtSea.h"
#include "tests/support/PulseSink.h"
#include "tests/support/SettingsFolder.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QtTest>

#include <memory>

namespace {
PulseSink* sink = nullptr;
// Samples of the null output above this are sound; silence records as exact zeros.
constexpr int Audible = 300;

// The player's state, named playbackState() since Qt 6.
auto playerState(const QMediaPlayer* player)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return player->playbackState();
#else
    return player->state();
#endif
}

// Where the sound is, in ms; -1 while the scene has no player.
qint64 position(const QtSea& scene)
{
    return scene.mediaPlayer() ? scene.mediaPlayer()->position() : -1;
}

// As in the settings dialog's preview: the scene is on screen, silent, when its sound is turned
// on.
bool turnOnLater(QtSea& scene)
{
    scene.show();
    const bool exposed = QTest::qWaitForWindowExposed(&scene);
    scene.setSound(true);
    return exposed;
}

// Whether the output falls silent within two seconds and stays so for a fifth of one. What a
// scene played is still on its way through the server for a moment after the scene has gone.
bool fallsSilent()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        const int from = sink->mark();
        QTest::qWait(200);
        if (sink->loudestSince(from) == 0)
            return true;
    }
    return false;
}
} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void soundIsHeardFromTheStart_data();
    void soundIsHeardFromTheStart();
    void soundOffIsSilent();
    void onWhilePlayingKeepsPlaying();
    void offThenOnRestarts();
    void destroyingStopsTheSound_data();
    void destroyingStopsTheSound();

private:
    std::unique_ptr<QtSea> scene(bool sound);
    void onAtStartOrLater();
    std::unique_ptr<SettingsFolder> folder;
};

// Only a machine without PulseAudio skips; one whose private server does not come up fails
// with the server's own words, so that a broken server never passes as skipped cases.
void TestSound::initTestCase()
{
    if (!sink->isInstalled())
        QSKIP(qPrintable("no private sound server: " + sink->error()));
    QVERIFY2(sink->isRunning(),
             qPrintable("the private sound server did not start: " + sink->error()));
}

// A case that failed says how the sound server fared meanwhile.
void TestSound::cleanup()
{
    if (QTest::currentTestFailed())
        qWarning("%s", qPrintable(sink->serverState()));
}

std::unique_ptr<QtSea> TestSound::scene(bool sound)
{
    folder = std::make_unique<SettingsFolder>();
    // A settings file that cannot be written leaves no scene: the case fails where it checks.
    if (!folder->write(sound ? "[General]\nSound=true\n" : "[General]\nSound=false\n"))
        return nullptr;
    return folder->scene();
}

void TestSound::onAtStartOrLater()
{
    QTest::addColumn<bool>("onAtStart");
    QTest::newRow("on at start") << true;
    QTest::newRow("turned on later") << false;
}

void TestSound::soundIsHeardFromTheStart_data()
{
    onAtStartOrLater();
}

void TestSound::soundIsHeardFromTheStart()
{
    QFETCH(bool, onAtStart);
    const int start = sink->mark();
    const auto s = scene(onAtStart);
    QVERIFY(s);
    if (!onAtStart) {
        QVERIFY(!s->mediaPlayer());
        QVERIFY(turnOnLater(*s));
    }
    QVERIFY(s->isSound());
    QTRY_VERIFY_WITH_TIMEOUT(position(*s) > 0, 15000);
    QVERIFY2(position(*s) < 2000, qPrintable(QString::number(position(*s))));
    QTRY_VERIFY_WITH_TIMEOUT(sink->loudestSince(start) > Audible, 10000);
}

void TestSound::soundOffIsSilent()
{
    // From silence: what the case before played, still arriving, would count as this one's (its
    // samples 1 to 8 were heard in the first tenth of a second).
    QVERIFY2(fallsSilent(), "the output did not fall silent after the case before");
    const auto s = scene(false);
    QVERIFY(s);
    QVERIFY(!s->isSound());
    const int start = sink->mark();
    // Silence can only be shown over a span: long enough for playback to have begun.
    QTest::qWait(2000);
    QVERIFY(!s->mediaPlayer());
    QCOMPARE(sink->loudestSince(start), 0);
}

void TestSound::onWhilePlayingKeepsPlaying()
{
    const auto s = scene(true);
    QVERIFY(s);
    QTRY_VERIFY_WITH_TIMEOUT(position(*s) > 1500, 15000);
    const qint64 before = position(*s);
    s->setSound(true);
    QTRY_VERIFY(position(*s) != before);
    QVERIFY2(position(*s) > before, qPrintable(QString::number(position(*s))));
}

void TestSound::offThenOnRestarts()
{
    const auto s = scene(true);
    QVERIFY(s);
    QTRY_VERIFY_WITH_TIMEOUT(position(*s) > 2500, 15000);
    s->setSound(false);
    QCOMPARE(playerState(s->mediaPlayer()), QMediaPlayer::StoppedState);
    s->setSound(true);
    QTRY_VERIFY_WITH_TIMEOUT(position(*s) > 0, 10000);
    QVERIFY2(position(*s) < 2000, qPrintable(QString::number(position(*s))));
    const int start = sink->mark();
    QTRY_VERIFY_WITH_TIMEOUT(sink->loudestSince(start) > Audible, 10000);
}

void TestSound::destroyingStopsTheSound_data()
{
    onAtStartOrLater();
}

void TestSound::destroyingStopsTheSound()
{
    QFETCH(bool, onAtStart);
    auto s = scene(onAtStart);
    QVERIFY(s);
    if (!onAtStart)
        QVERIFY(turnOnLater(*s));
    const int playing = sink->mark();
    QTRY_VERIFY_WITH_TIMEOUT(sink->loudestSince(playing) > Audible, 15000);
    s.reset();
    // Let what was already buffered drain, then the output must stay silent.
    QTest::qWait(500);
    const int after = sink->mark();
    QTest::qWait(1000);
    QCOMPARE(sink->loudestSince(after), 0);
}

int main(int argc, char** argv)
{
    PulseSink server; // before the application, so that playback finds it
    sink = &server;
    QApplication app(argc, argv);
    TestSound test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sound.moc"
