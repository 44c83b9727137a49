#include "render/QtSea.h"
#include "tests/support/PulseSink.h"
#include "tests/support/SettingsFolder.h"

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
} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void soundOnIsHeard();
    void soundOffIsSilent();
    void onWhilePlayingKeepsPlaying();
    void offThenOnRestarts();
    void destroyingStopsTheSound();

private:
    std::unique_ptr<QtSea> scene(bool sound);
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

std::unique_ptr<QtSea> TestSound::scene(bool sound)
{
    folder = std::make_unique<SettingsFolder>(sound ? "[General]\nSound=true\n"
                                                    : "[General]\nSound=false\n");
    return folder->scene();
}

void TestSound::soundOnIsHeard()
{
    const int start = sink->mark();
    const auto s = scene(true);
    QVERIFY(s->isSound());
    QTRY_VERIFY_WITH_TIMEOUT(s->mediaPlayer()->position() > 500, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(sink->loudestSince(start) > Audible, 10000);
}

void TestSound::soundOffIsSilent()
{
    const auto s = scene(false);
    QVERIFY(!s->isSound());
    const int start = sink->mark();
    // Silence can only be shown over a span: long enough for playback to have begun.
    QTest::qWait(2000);
    QCOMPARE(playerState(s->mediaPlayer()), QMediaPlayer::StoppedState);
    QCOMPARE(sink->loudestSince(start), 0);
}

void TestSound::onWhilePlayingKeepsPlaying()
{
    const auto s = scene(true);
    QTRY_VERIFY_WITH_TIMEOUT(s->mediaPlayer()->position() > 1500, 15000);
    const qint64 before = s->mediaPlayer()->position();
    s->setSound(true);
    QTRY_VERIFY(s->mediaPlayer()->position() != before);
    QVERIFY2(s->mediaPlayer()->position() > before,
             qPrintable(QString::number(s->mediaPlayer()->position())));
}

void TestSound::offThenOnRestarts()
{
    const auto s = scene(true);
    QTRY_VERIFY_WITH_TIMEOUT(s->mediaPlayer()->position() > 2500, 15000);
    s->setSound(false);
    QCOMPARE(playerState(s->mediaPlayer()), QMediaPlayer::StoppedState);
    s->setSound(true);
    QTRY_VERIFY_WITH_TIMEOUT(s->mediaPlayer()->position() > 0, 10000);
    QVERIFY2(s->mediaPlayer()->position() < 2000,
             qPrintable(QString::number(s->mediaPlayer()->position())));
    const int start = sink->mark();
    QTRY_VERIFY_WITH_TIMEOUT(sink->loudestSince(start) > Audible, 10000);
}

void TestSound::destroyingStopsTheSound()
{
    auto s = scene(true);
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
