#include "tests/support/PulseSink.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/WinePrefix.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <unistd.h>

// The Windows package as a user gets it: the zip unpacked into a fresh folder, run under Wine in
// a prefix made for this test, on this test's own X server. Marivo.scr is started in every run
// mode; the Win32 preview host and the resource reader (no Qt) and the dialog probe (the
// package's Qt) come from the same cross build.
namespace {

// Settings that differ from the defaults in every kind of value, and a light scene.
const QByteArray storedSettings =
    "[General]\r\nBalloon=false\r\nBalloonColor=#00ff00\r\nBalloonTexture=false\r\nRain=true\r\n"
    "RainColor=#ffffff\r\nRainDrop=3000\r\nSeaColor=#808000\r\nSeaFog=false\r\nSeaTextured=true\r\n"
    "SeaWave=37\r\nSeaWired=false\r\nTornado=true\r\nTornadoColor=#ff00ff\r\nTornadoDrop=4000\r\n"
    "Flow=false\r\nSound=false\r\n1F=false\r\n2F=false\r\n3F=false\r\n";

QString build(const char* file)
{
    return QStringLiteral(MARIVO_WINDOWS_BUILD "/") + QLatin1String(file);
}

int luminance(QRgb p)
{
    return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
}

// Statistics of a horizontal band of an image, rows [top, bottom).
struct Band
{
    int medianLuminance = 0;
    double red = 0, green = 0, blue = 0;
    double blueSpread = 0; // standard deviation of the blue channel
};

Band band(const QImage& image, int top, int bottom)
{
    QVector<int> lum;
    double sum[3] = {0, 0, 0};
    double blueSquares = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            lum.append(luminance(p));
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
            blueSquares += double(qBlue(p)) * qBlue(p);
        }
    }
    Band b;
    if (lum.isEmpty())
        return b;
    std::sort(lum.begin(), lum.end());
    const double n = lum.size();
    b.medianLuminance = lum.at(lum.size() / 2);
    b.red = sum[0] / n;
    b.green = sum[1] / n;
    b.blue = sum[2] / n;
    b.blueSpread = std::sqrt(std::max(0.0, blueSquares / n - b.blue * b.blue));
    return b;
}

// The default scene: a dark sky over the photograph of the sea, blue and textured, below.
QString sceneProblem(const QImage& image)
{
    if (image.isNull())
        return "no image";
    const int h = image.height();
    const Band sky = band(image, 0, h / 4);
    const Band sea = band(image, h * 3 / 4, h);
    if (sky.medianLuminance > 40)
        return QString("sky not dark: median luminance %1").arg(sky.medianLuminance);
    if (sea.blue < sea.red + 10 || sea.blue < 30)
        return QString("sea not blue: mean %1 %2 %3").arg(sea.red).arg(sea.green).arg(sea.blue);
    if (sea.blueSpread < 4)
        return QString("sea not textured: blue spread %1").arg(sea.blueSpread);
    return QString();
}

// The rows of the longest run, in column x, of pixels unlike the dialog's background at (2, 2):
// the preview, which is the only tall picture in the dialog.
int previewHeight(const QImage& dialog, int x)
{
    const QRgb background = dialog.pixel(2, 2);
    int best = 0, run = 0;
    for (int y = 0; y < dialog.height(); ++y) {
        const QRgb p = dialog.pixel(x, y);
        const bool scene = qAbs(qRed(p) - qRed(background)) > 60 ||
                           qAbs(qGreen(p) - qGreen(background)) > 60 ||
                           qAbs(qBlue(p) - qBlue(background)) > 60;
        run = scene ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

using TestSupport::xdotool;

// The DLLs that Wine's loader reports (WINEDEBUG=+loaddll) as loaded from the package folder,
// as paths relative to it with forward slashes, e.g. "mediaservice/dsengine.dll".
QStringList loadedFromPackage(const QByteArray& trace)
{
    QStringList loaded;
    const QRegularExpression line("Loaded L\"[A-Z]:((?:\\\\\\\\[^\"]+)+)\" at ");
    for (const QByteArray& l : trace.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(l));
        if (!m.hasMatch())
            continue;
        const QString path = m.captured(1).replace("\\\\", "/");
        const int at = path.lastIndexOf("/Marivo/");
        if (at >= 0)
            loaded << path.mid(at + 8).toLower();
    }
    return loaded;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void fullScreen();
    void fullScreenWithScreensChosen();
    void mediaBackEnd_data();
    void mediaBackEnd();
    void previewInHost();
    void previewClosesForSaver();
    void previewHostsDestroyed();
    void displayOff();
    void settingsDialog_data();
    void settingsDialog();
    void dialogLayout();
    void refusedPreview_data();
    void refusedPreview();
    void readOnlyFolder();
    void versionAndIcon();

private:
    // Made first, so that every Wine run finds this sound server (through XDG_RUNTIME_DIR) and
    // Wine's PulseAudio driver plays into its null sink.
    PulseSink sink;

    QString scr() const { return folder + "/Marivo.scr"; }
    QString ini() const { return folder + "/Marivo.ini"; }
    void writeIni(const QByteArray& content);
    void startWine(QProcess& p, const QStringList& args,
                   WinePrefix::Trace trace = WinePrefix::Trace::None);
    void runProbe(const QString& name, int ms);
    quint32 titledWindow(const QString& title, const QSize& size, QProcess& owner, int ms);

    XDisplay x;
    // Beside the test program, not under /tmp: Wine knows no sticky bit, so /tmp looks like a
    // folder anyone may rename things in, and a copy below it keeps no settings of its own.
    QTemporaryDir work{QCoreApplication::applicationDirPath() + "/wine-XXXXXX"};
    WinePrefix wine{work.filePath("prefix"), work.filePath("home")};
    QString folder;
    QElapsedTimer clock;
};

void TestPackage::initTestCase()
{
    clock.start();
    QVERIFY(x.ok());
    QVERIFY2(!QStandardPaths::findExecutable("wine").isEmpty(), "wine not found");
    const QString zip = QStringLiteral(MARIVO_WINDOWS_ZIP);
    QVERIFY2(QFile::exists(zip), qPrintable(zip + " not built"));
    QVERIFY(work.isValid());
    // Readable by the unprivileged user of readOnlyFolder().
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup);
    QProcess unzip;
    unzip.setWorkingDirectory(work.path());
    unzip.start("cmake", {"-E", "tar", "xf", zip});
    QVERIFY(unzip.waitForFinished(60000));
    QCOMPARE(unzip.exitCode(), 0);
    folder = work.filePath("Marivo");
    QVERIFY2(QFile::exists(scr()), "the zip holds no Marivo/Marivo.scr");

    QVERIFY2(wine.boot(), "wineboot could not make a prefix");
    qInfo("unpacked and prefix ready after %lld ms", clock.elapsed());
}

void TestPackage::cleanup()
{
    // A case that failed may leave its programs running: they must not disturb the next one.
    if (QTest::currentTestFailed()) {
        // wineserver -k ends whatever the key leaves running.
        if (!xdotool({"key", "Escape"}))
            qInfo("no Escape sent to the failed case's programs");
        wine.stop();
    }
}

void TestPackage::cleanupTestCase()
{
    wine.stop();
    qInfo("Wine runs took %lld ms", clock.elapsed());
}

void TestPackage::writeIni(const QByteArray& content)
{
    QFile::remove(ini());
    if (content.isEmpty())
        return;
    QFile f(ini());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestPackage::startWine(QProcess& p, const QStringList& args, WinePrefix::Trace trace)
{
    QVERIFY(wine.start(p, args, folder, trace));
}

quint32 TestPackage::titledWindow(const QString& title, const QSize& size, QProcess& owner, int ms)
{
    return WineRun::titledWindow(x, title, size, owner, ms);
}

void TestPackage::fullScreen()
{
    writeIni({});
    QProcess saver;
    startWine(saver, {"Marivo.scr", "/s"}, WinePrefix::Trace::Loader);
    const QSize screen = x.geometry(x.root()).size();
    const quint32 w = titledWindow("Marivo", screen, saver, 30000);
    QVERIFY2(w, "no full-screen window");
    QCOMPARE(x.geometry(w).topLeft(), QPoint(0, 0));
    QString problem;
    QVERIFY2(QTest::qWaitFor([&] { return (problem = sceneProblem(x.image(x.root()))).isEmpty(); },
                             20000),
             qPrintable(problem));
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("1F").toString(), QString("true"));
    // The picture of the README (docs/windows-wine.png), at half size.
    if (!qEnvironmentVariableIsEmpty("MARIVO_WINE_SCREENSHOT"))
        x.image(x.root())
            .scaled(screen / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(qEnvironmentVariable("MARIVO_WINE_SCREENSHOT"));

    QVERIFY(xdotool({"mousemove", "640", "512"}));
    QVERIFY(xdotool({"key", "a"}));
    QVERIFY(WineRun::endsWith(saver, 20000, 0));

    QSettings s(ini(), QSettings::IniFormat);
    for (const QString& key : SettingsLiterals::keys())
        QVERIFY2(s.contains(key), qPrintable(key + " missing"));
    QCOMPARE(s.value("1F").toString(), QString("false"));
    QCOMPARE(s.value("SeaWave").toInt(), SettingsLiterals::byDefault("SeaWave").toInt());
    QFile raw(ini());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY2(raw.readAll().contains("\r\n"), "not written with Windows line ends");

    // Qt and its plugins came from the package: the window system, JPEG for the photograph,
    // the media back-end for the sound.
    const QStringList loaded = loadedFromPackage(saver.readAllStandardError());
    for (const char* dll :
         {"qt5core.dll", "qt5gui.dll", "qt5widgets.dll", "qt5multimedia.dll",
          "platforms/qwindows.dll", "imageformats/qjpeg.dll", "mediaservice/dsengine.dll"})
        QVERIFY2(loaded.contains(dll), qPrintable(QString(dll) +
                                                  " not loaded from the package; "
                                                  "loaded: " +
                                                  loaded.join(' ')));
}

// "Screens" naming no screen that is there: the one screen, the primary, shows the scene all the
// same, and the list stays in the file as written.
void TestPackage::fullScreenWithScreensChosen()
{
    writeIni(SettingsLiterals::lightScene() + "SeaTextured=true\nScreens=NO-SUCH-1, NO-SUCH-2\n");
    QProcess saver;
    startWine(saver, {"Marivo.scr", "/s"});
    QString problem;
    QVERIFY2(QTest::qWaitFor([&] { return (problem = sceneProblem(x.image(x.root()))).isEmpty(); },
                             30000),
             qPrintable(problem));
    QVERIFY(xdotool({"mousemove", "640", "512"}));
    QVERIFY(xdotool({"key", "a"}));
    QVERIFY(WineRun::endsWith(saver, 20000, 0));
    QVERIFY2(TestSupport::fileBytes(ini()).contains("Screens=NO-SUCH-1, NO-SUCH-2"),
             TestSupport::fileBytes(ini()).constData());
}

// The sea sound plays through Wine's PulseAudio driver into the test's null sink, and the player
// found its back-end in the package (Wine's loader reports the plugin loaded). Without that
// plugin the saver still runs, silently.
void TestPackage::mediaBackEnd_data()
{
    QTest::addColumn<bool>("withBackEnd");
    QTest::newRow("as shipped") << true;
    QTest::newRow("mediaservice folder removed") << false;
}

void TestPackage::mediaBackEnd()
{
    QFETCH(bool, withBackEnd);
    QVERIFY2(sink.isRunning(), qPrintable("no sound server for the test: " + sink.error()));
    const QString shipped = folder + "/mediaservice";
    const QString aside = work.filePath("mediaservice-aside");
    if (!withBackEnd)
        QVERIFY(QDir().rename(shipped, aside));
    writeIni("[General]\r\nSeaWave=2\r\nRainDrop=100\r\nTornadoDrop=100\r\nSound=true\r\n");
    const int mark = sink.mark();
    QProcess saver;
    startWine(saver, {"Marivo.scr", "/s"}, WinePrefix::Trace::Loader);
    const quint32 w = titledWindow("Marivo", x.geometry(x.root()).size(), saver, 30000);
    // Silence records as exact zeros; the surf is loud within seconds of the start.
    const int audible = 300;
    int loudest = 0;
    // Wine's sound start can take long on a busy machine; a heard sound ends the wait at once.
    const bool heard = QTest::qWaitFor(
        [&] { return (loudest = sink.loudestSince(mark)) > audible; }, withBackEnd ? 30000 : 3000);
    const bool keyed = xdotool({"mousemove", "640", "512"}) && xdotool({"key", "a"});
    const bool ended = WineRun::endsWith(saver, 20000, 0);
    if (!withBackEnd)
        QVERIFY(QDir().rename(aside, shipped));
    QVERIFY2(w, "no full-screen window");
    QVERIFY2(keyed, "xdotool could not press the key that ends the saver");
    QVERIFY2(ended, qPrintable(QString("loudest sample %1 until the key").arg(loudest)));
    const QByteArray trace = saver.readAllStandardError();
    QCOMPARE(loadedFromPackage(trace).contains("mediaservice/dsengine.dll"), withBackEnd);
    // What Wine's own media stack complained of while playing, for the record (and for a
    // failure's reason).
    QStringList media;
    for (const QByteArray& line : trace.split('\n'))
        if (line.contains("GStreamer-") || line.contains(":quartz:") || line.contains(":pulse"))
            media << QString::fromUtf8(line.left(160));
    media.removeDuplicates();
    const QString complaints = media.mid(0, 3).join(" | ");
    QVERIFY2(
        heard == withBackEnd,
        qPrintable(
            QString("loudest sample %1; Wine's media stack: %2").arg(loudest).arg(complaints)));
    if (withBackEnd) {
        qInfo("loudest sample recorded: %d", loudest);
        if (!complaints.isEmpty())
            qInfo("Wine's media stack: %s", qPrintable(complaints));
    }
}

void TestPackage::previewInHost()
{
    writeIni({});
    QProcess host;
    startWine(host,
              {build("tests/windows/preview_host.exe"), scr(), "320", "240", "destroy", "3000"});
    QByteArray out;
    QRect client;
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += host.readAll();
            const int at = out.indexOf("ready ");
            if (at < 0)
                return host.state() == QProcess::NotRunning;
            const QList<QByteArray> f = out.mid(at).split('\n').first().split(' ');
            client = QRect(f.value(1).toInt(), f.value(2).toInt(), f.value(3).toInt(),
                           f.value(4).toInt());
            return true;
        },
        40000));
    QVERIFY2(client.isValid(), out.constData());
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("2F").toString(), QString("true"));
    QVERIFY(host.waitForFinished(30000));
    out += host.readAll();
    WineRun::log(out);
    QVERIFY2(WineRun::failedCases(out).isEmpty(), qPrintable(WineRun::failedCases(out)));
    QVERIFY(out.contains("preview_host: "));
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("2F").toString(), QString("false"));
}

void TestPackage::previewClosesForSaver()
{
    writeIni(storedSettings);
    QProcess host;
    startWine(host,
              {build("tests/windows/preview_host.exe"), scr(), "200", "150", "wait", "20000"});
    QByteArray out;
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += host.readAll();
            return out.contains("ready ") || host.state() == QProcess::NotRunning;
        },
        40000));
    QVERIFY2(out.contains("ready "), out.constData());
    QProcess saver;
    startWine(saver, {"Marivo.scr", "/s"});
    QVERIFY(host.waitForFinished(40000));
    out += host.readAll();
    WineRun::log(out);
    QVERIFY2(WineRun::failedCases(out).isEmpty(), qPrintable(WineRun::failedCases(out)));
    QVERIFY(titledWindow("Marivo", x.geometry(x.root()).size(), saver, 30000));
    QVERIFY(xdotool({"mousemove", "640", "512"}));
    QVERIFY(xdotool({"key", "a"}));
    QVERIFY(WineRun::endsWith(saver, 20000, 0));
}

void TestPackage::settingsDialog_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("key");
    QTest::newRow("/c, Escape") << QStringList{"/c"} << "Escape";
    QTest::newRow("/c:1234, Return") << QStringList{"/c:1234"} << "Return";
    QTest::newRow("no argument, Escape") << QStringList{} << "Escape";
    QTest::newRow("no argument, Return") << QStringList{} << "Return";
}

void TestPackage::settingsDialog()
{
    QFETCH(QStringList, args);
    QFETCH(QString, key);
    // Return saves what the dialog shows: the stored values where there are any, false, 0 and
    // black for the keys this file lacks.
    const QByteArray partial = "[General]\r\nSeaWave=37\r\nRainDrop=3000\r\nRain=true\r\n";
    writeIni(key == "Escape" ? storedSettings : partial);
    const QMap<QString, QVariant> before = [&] {
        QMap<QString, QVariant> m;
        QSettings s(ini(), QSettings::IniFormat);
        for (const QString& k : SettingsLiterals::keys())
            m.insert(k, s.value(k));
        return m;
    }();

    QProcess dialog;
    startWine(dialog, QStringList{"Marivo.scr"} + args);
    const quint32 w = titledWindow("Settings", QSize(), dialog, 30000);
    QVERIFY2(w, "no settings dialog");
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("3F").toString(), QString("true"));
    // The preview stands out from the dialog's face in a column left of the about panel.
    int height = 0;
    static_cast<void>(
        QTest::qWaitFor([&] { return (height = previewHeight(x.image(w), 25)) == 211; }, 10000));
    QCOMPARE(height, 211);

    QVERIFY(xdotool({"key", "--window", QString::number(w), key}));
    QVERIFY(WineRun::endsWith(dialog, 20000, 0));

    QSettings s(ini(), QSettings::IniFormat);
    QCOMPARE(s.value("3F").toString(), QString("false"));
    if (key == "Escape") {
        for (const QString& k : SettingsLiterals::keys())
            QCOMPARE(s.value(k), before.value(k));
        return;
    }
    for (const QString& k : SettingsLiterals::keys())
        QVERIFY2(s.contains(k), qPrintable(k + " missing"));
    QCOMPARE(s.value("SeaWave").toInt(), 37);
    QCOMPARE(s.value("RainDrop").toInt(), 3000);
    QCOMPARE(s.value("Rain").toString(), QString("true"));
    QCOMPARE(s.value("Balloon").toString(), QString("false"));
}

void TestPackage::dialogLayout()
{
    runProbe("dialog_probe", 60000);
}

// Twenty hosts in a row destroyed while their preview draws: no preview crashes or stays.
void TestPackage::previewHostsDestroyed()
{
    writeIni({});
    QProcess host;
    startWine(host, {build("tests/windows/preview_host.exe"), scr(), "160", "120", "repeat", "20"});
    QVERIFY(host.waitForFinished(20 * 45000));
    const QByteArray out = host.readAllStandardOutput();
    WineRun::log(out);
    QVERIFY2(out.contains("preview_host: "), host.readAllStandardError().right(2000).constData());
    QVERIFY2(WineRun::failedCases(out).isEmpty(), qPrintable(WineRun::failedCases(out)));
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("2F").toString(), QString("false"));
}

void TestPackage::displayOff()
{
    runProbe("power_probe", 120000);
}

// A test program that links the package's Qt, run from the unpacked package under Wine: every
// case it reports must pass.
void TestPackage::runProbe(const QString& name, int ms)
{
    const QString probe = folder + "/" + name + ".exe";
    QFile::remove(probe);
    QVERIFY(QFile::copy(build(qPrintable("tests/windows/" + name + ".exe")), probe));
    QProcess p;
    startWine(p, {probe});
    QVERIFY(p.waitForFinished(ms));
    QFile::remove(probe);
    const QByteArray out = p.readAllStandardOutput();
    WineRun::log(out);
    QVERIFY2(out.contains((name + ": ").toUtf8()),
             p.readAllStandardError().right(2000).constData());
    QVERIFY2(WineRun::failedCases(out).isEmpty(), qPrintable(WineRun::failedCases(out)));
    QCOMPARE(p.exitCode(), 0);
}

void TestPackage::refusedPreview_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no handle") << QStringList{"/p"};
    QTest::newRow("handle 0") << QStringList{"/p", "0"};
    QTest::newRow("no such window") << QStringList{"/p", "123456789"};
}

void TestPackage::refusedPreview()
{
    QFETCH(QStringList, args);
    writeIni({});
    QProcess preview;
    startWine(preview, QStringList{"Marivo.scr"} + args);
    bool window = false;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (quint32 w : x.children(x.root()))
                window = window || (x.title(w) == "Marivo" && x.isViewable(w));
            return preview.state() == QProcess::NotRunning;
        },
        20000));
    QVERIFY(WineRun::endsWith(preview, 1000, 2));
    QVERIFY(!window);
    QVERIFY(!QFile::exists(ini()));
}

// Root writes anywhere and so does Wine run by root: the folder is refused to an unprivileged
// user, who runs Wine with a prefix of its own and has no sound device.
void TestPackage::readOnlyFolder()
{
    writeIni({});
    const QString home = work.filePath("user-home");
    WinePrefix user(work.filePath("user-prefix"), home);
    QProcessEnvironment& e = user.environment();
    if (::getuid() == 0) {
        user.setRunAs({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        for (const QString& dir : {home, e.value("WINEPREFIX")})
            QVERIFY(::chown(QFile::encodeName(dir).constData(), 65534, 65534) == 0);
        e.insert("USER", "nobody");
    }
    // No sound server either: the saver runs silently without an audio device.
    e.remove("XDG_RUNTIME_DIR");
    e.remove("PULSE_RUNTIME_PATH");
    QVERIFY2(user.boot(), "wineboot could not make the user's prefix");

    const QFileDevice::Permissions open = QFile::permissions(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    QProcess saver;
    QVERIFY(user.start(saver, {"Marivo.scr", "/s"}, folder));
    const quint32 w = titledWindow("Marivo", x.geometry(x.root()).size(), saver, 30000);
    const bool keyed = xdotool({"mousemove", "640", "512"}) && xdotool({"key", "a"});
    const bool ended = WineRun::endsWith(saver, 20000, 0);
    QFile::setPermissions(folder, open);
    user.stop();
    QVERIFY2(w, "no full-screen window");
    QVERIFY2(keyed, "xdotool could not press the key that ends the saver");
    QVERIFY(ended);

    QVERIFY(!QFile::exists(ini()));
    QDirIterator it(e.value("WINEPREFIX") + "/drive_c/users", {"Marivo.ini"}, QDir::Files,
                    QDirIterator::Subdirectories);
    QVERIFY2(it.hasNext(), "no Marivo.ini in the user's folders");
    const QString stored = it.next();
    QVERIFY2(stored.endsWith("/AppData/Local/Marivo/Marivo.ini"), qPrintable(stored));
    QSettings s(stored, QSettings::IniFormat);
    for (const QString& key : SettingsLiterals::keys())
        QVERIFY2(s.contains(key), qPrintable(key + " missing"));
    QCOMPARE(s.value("1F").toString(), QString("false"));
}

void TestPackage::versionAndIcon()
{
    QProcess p;
    startWine(p, {build("tests/windows/resources_wine.exe"), scr()});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput();
    WineRun::log(out);
    QVERIFY(out.contains("resources_wine: "));
    QVERIFY2(WineRun::failedCases(out).isEmpty(), qPrintable(WineRun::failedCases(out)));
    QCOMPARE(p.exitCode(), 0);
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
