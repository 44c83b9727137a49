#include "tests/support/SettingsLiterals.h"
#include "tests/support/TestUser.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// The real executable run by the test's user (tests/support/TestUser) from a folder that
// user may or may not write, as after a system-wide installation: a preview and hack mode must
// meet in one settings file, beside the executable or in the user's configuration folder. A
// folder others may write into, or a system folder, is never used.
namespace {

using TestUser::giveAway;

// Its steps fail the case with QVERIFY; the case checks QTest::currentTestFailed() after each.
class Installation
{
public:
    Installation() = default;
    ~Installation()
    {
        for (QProcess* p : {&preview, &hack})
            TestSupport::endProcess(*p);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    void install(bool writableFolder)
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(bin()) && QDir().mkpath(home()) && QDir().mkpath(runtime()));
        QFile program(MARIVO_EXECUTABLE);
        QVERIFY2(program.copy(bin() + "/Marivo"), qPrintable(program.errorString()));
        QVERIFY(giveAway(dir.path(), false, 0755) && giveAway(bin() + "/Marivo", false, 0755));
        QVERIFY(giveAway(bin(), writableFolder, writableFolder ? 0700 : 0555));
        QVERIFY(giveAway(home(), true, 0700) && giveAway(runtime(), true, 0700));
    }

    QString bin() const { return dir.filePath("bin"); }
    QString home() const { return dir.filePath("home"); }
    QString runtime() const { return dir.filePath("runtime"); }
    QString besideFile() const { return bin() + "/Marivo.ini"; }
    QString userFile() const { return home() + "/.config/Marivo/Marivo.ini"; }

    // A settings file for a light scene, written by the user.
    void seed(const QString& file)
    {
        const QString folder = QFileInfo(file).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        QFile f(file);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
        const QByteArray text = SettingsLiterals::lightScene();
        QVERIFY2(f.write(text) == text.size() && f.flush(), qPrintable(f.errorString()));
        f.close();
        for (QString p = file; p != home() && p != bin(); p = QFileInfo(p).absolutePath())
            QVERIFY(giveAway(p, true, 0700));
    }

    void start(QProcess& p, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home());
        env.remove("XDG_CONFIG_HOME");
        env.insert("XDG_RUNTIME_DIR", runtime());
        p.setProcessEnvironment(env);
        const QStringList command = TestUser::command(bin() + "/Marivo", args);
        p.start(command.first(), command.mid(1));
    }

    QTemporaryDir dir;
    QProcess preview;
    QProcess hack;
};

QString flag(const QString& file, const QString& name)
{
    return QSettings(file, QSettings::IniFormat).value(name).toString();
}

} // namespace

class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sharedFile_data();
    void sharedFile();
    void plantedLink_data();
    void plantedLink();
    void systemCopy();

private:
    // Runs a preview of the program as this process's user, with the home folder given, until
    // the file's "2F" says so; the preview is ended before returning. Whether "2F" said so.
    bool preview(const QString& program, const QString& home, const QString& file);

    XDisplay x;
};

void TestUserSettings::initTestCase()
{
    QVERIFY(x.ok());
    QVERIFY(QFile::exists(MARIVO_EXECUTABLE));
}

void TestUserSettings::sharedFile_data()
{
    QTest::addColumn<bool>("writableFolder");
    QTest::newRow("writable executable folder") << true;
    QTest::newRow("unwritable executable folder") << false;
}

// A preview runs; hack mode starts, marks "1F" and the preview gives way; SIGTERM ends hack
// mode with the flag false. All of it in the one expected file, and no other file appears.
void TestUserSettings::sharedFile()
{
    QFETCH(bool, writableFolder);
    Installation in;
    in.install(writableFolder);
    if (QTest::currentTestFailed())
        return;
    const QString file = writableFolder ? in.besideFile() : in.userFile();
    const QString other = writableFolder ? in.userFile() : in.besideFile();
    in.seed(file);
    if (QTest::currentTestFailed())
        return;
    const xcb_window_t previewHost = x.createWindow(QRect(0, 0, 160, 120));
    const xcb_window_t hackHost = x.createWindow(QRect(200, 0, 200, 150));

    in.start(in.preview, {"/p", QString::number(previewHost)});
    QVERIFY2(QTest::qWaitFor([&] { return flag(file, "2F") == "true"; }, 10000),
             in.preview.readAllStandardError().constData());
    QVERIFY(QTest::qWaitFor([&] { return x.children(previewHost).size() == 1; }, 10000));
    in.start(in.hack, {"--window-id", QString::number(hackHost)});
    QVERIFY(QTest::qWaitFor([&] { return flag(file, "1F") == "true"; }, 10000));
    QVERIFY(in.preview.waitForFinished(10000));
    QCOMPARE(in.preview.exitCode(), 0);
    QCOMPARE(flag(file, "2F"), QStringLiteral("false"));

    QVERIFY(QTest::qWaitFor([&] { return x.children(hackHost).size() == 1; }, 10000));
    ::kill(pid_t(in.hack.processId()), SIGTERM);
    QVERIFY(in.hack.waitForFinished(15000));
    QCOMPARE(in.hack.exitCode(), 0);
    QCOMPARE(flag(file, "1F"), QStringLiteral("false"));
    QVERIFY2(!QFile::exists(other), qPrintable(other));
    const QStringList besideFiles =
        writableFolder ? QStringList{"Marivo", "Marivo.ini"} : QStringList{"Marivo"};
    QCOMPARE(QDir(in.bin()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), besideFiles);
    x.destroyWindow(previewHost);
    x.destroyWindow(hackHost);
}

bool TestUserSettings::preview(const QString& program, const QString& home, const QString& file)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_CONFIG_HOME");
    p.setProcessEnvironment(env);
    const xcb_window_t host = x.createWindow(QRect(0, 0, 160, 120));
    p.start(program, {"/p", QString::number(host)});
    // A fresh copy of the program, started beside the suite's other tests: give it time.
    const bool shown = QTest::qWaitFor([&] { return flag(file, "2F") == "true"; }, 20000);
    TestSupport::endProcess(p);
    x.destroyWindow(host);
    if (!shown)
        qInfo("the preview wrote no 2F into %s: %s", qPrintable(file),
              p.readAllStandardError().constData());
    return shown;
}

void TestUserSettings::plantedLink_data()
{
    QTest::addColumn<bool>("attackersFolder"); // otherwise the victim's, others may rename it
    QTest::addColumn<int>("parentMode");
    QTest::newRow("copy in a folder of another user") << true << 0755;
    QTest::newRow("own copy in a folder all may write") << false << 0777;
}

// Another user (65534) plants Marivo.ini as a link to a file of the victim (root, here) beside
// a copy of the program: in a folder of their own, or (renaming folders in a parent all may
// write, which the link stands for) in the victim's. The victim's preview must leave the
// victim's file alone and keep its settings in the victim's own folder.
void TestUserSettings::plantedLink()
{
    if (!TestUser::isRoot())
        QSKIP("needs a second user: run the suite as root");
    QFETCH(bool, attackersFolder);
    QFETCH(int, parentMode);
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared"), bin = shared + "/bin";
    const QString home = dir.filePath("home"), victimFile = home + "/.profile";
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(home));
    QVERIFY(QFile::copy(MARIVO_EXECUTABLE, bin + "/Marivo"));
    QVERIFY(::chmod(qPrintable(dir.path()), 0755) == 0 &&
            ::chmod(qPrintable(shared), mode_t(parentMode)) == 0);
    QVERIFY(giveAway(bin, attackersFolder, 0755) &&
            giveAway(bin + "/Marivo", attackersFolder, 0755));
    const QByteArray victims = "export PATH=$HOME/bin:$PATH\n";
    QFile f(victimFile);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(victims) == victims.size());
    f.close();
    QVERIFY(QFile::link(victimFile, bin + "/Marivo.ini"));
    QVERIFY(::lchown(qPrintable(bin + "/Marivo.ini"), 65534, 65534) == 0);

    const QString userFile = home + "/.config/Marivo/Marivo.ini";
    const bool shown = preview(bin + "/Marivo", home, userFile);
    QCOMPARE(TestSupport::fileBytes(victimFile), victims);
    QVERIFY(shown);
    QVERIFY(QFileInfo(bin + "/Marivo.ini").isSymLink());
    QCOMPARE(flag(userFile, "2F"), QStringLiteral("false"));
}

// Root running a copy under /usr (a packaged or hand-made installation) keeps its settings and
// run-flag locks in its own folder and leaves the program's folder as it was.
void TestUserSettings::systemCopy()
{
    if (!TestUser::isRoot())
        QSKIP("writes under /usr/local: run the suite as root");
    QTemporaryDir system("/usr/local/marivo-test-XXXXXX");
    if (!system.isValid())
        QSKIP("cannot make a folder under /usr/local");
    QTemporaryDir home;
    QVERIFY(QFile::copy(MARIVO_EXECUTABLE, system.filePath("marivo")));
    const QString userFile = home.filePath(".config/Marivo/Marivo.ini");
    const bool shown = preview(system.filePath("marivo"), home.path(), userFile);
    const auto all = QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden;
    QCOMPARE(QDir(system.path()).entryList(all), QStringList{"marivo"});
    QVERIFY(shown);
    QCOMPARE(flag(userFile, "2F"), QStringLiteral("false"));
}

QTEST_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
