#include "tests/support/SeaShot.h"
#include "tests/support/SettingsLiterals.h"
#include "tests/support/WinePrefix.h"
#include "tests/support/XDisplay.h"
#include "tests/support/testsupport.h"

#include <QtTest>

// The Windows installer as a user meets it: installed with msiexec into a Wine prefix made for
// this test, run through the launcher in the system folder, reinstalled, upgraded and removed.
// The cases run in order and build on each other: the installed program is the one the cases
// after install() run.
namespace {

const QString launcherPath = R"(C:\windows\system32\Marivo.scr)";
const QString upgradeCode = "{8A3F5E0C-2B1D-4C7E-9F60-5D2E8B7A4C31}";

QString build(const QString& file)
{
    return QStringLiteral(MARIVO_WINDOWS_BUILD "/") + file;
}

using TestSupport::fileBytes;
using TestSupport::xdotool;

// What ends the saver: the pointer moved into place, then a key into the saver's window. A
// program an earlier case killed may have left Wine without a window of its own in front, so
// the key would go nowhere: the saver's window gets the focus first, as a user's first look at
// a screen does. False when xdotool failed.
bool pressKey(quint32 saver)
{
    return xdotool({"windowfocus", "--sync", QString::number(saver)}) &&
           xdotool({"mousemove", "640", "512"}) && xdotool({"key", "a"});
}

// A button ends the saver too, and reaches the window under the pointer whatever Wine left in
// front: for the cases that follow one where a program was killed.
bool pressButton()
{
    return xdotool({"mousemove", "640", "512"}) && xdotool({"click", "1"});
}

// Every file and folder under root, as paths relative to it.
QStringList tree(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// The rows of an MSI's table as msiinfo exports it, each a list of its columns.
QList<QStringList> msiTable(const QString& msi, const QString& table)
{
    QProcess p;
    p.start("msiinfo", {"export", msi, table});
    p.waitForFinished(30000);
    QList<QStringList> rows;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    // Three lines of column names, types and keys come first.
    for (int i = 3; i < lines.size(); ++i) {
        const QStringList cells = QString::fromUtf8(lines.at(i)).remove('\r').split('\t');
        if (cells.size() > 1)
            rows << cells;
    }
    return rows;
}

QString msiProperty(const QString& msi, const QString& name)
{
    for (const QStringList& row : msiTable(msi, "Property"))
        if (row.first() == name)
            return row.value(1);
    return QString();
}

} // namespace

class TestInstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void tables_data();
    void tables();
    void install();
    void launcherProgram();
    void saverThroughLauncher();
    void settingsThroughLauncher_data();
    void settingsThroughLauncher();
    void previewThroughLauncher();
    void refusedPreview_data();
    void refusedPreview();
    void launcherKilled();
    void unzippedCopyKeepsItsFolder();
    void sameVersionAgain();
    void upgrade();
    void uninstall();
    void folderFromCommandLine_data();
    void folderFromCommandLine();
    void launcherWithoutInstallation_data();
    void launcherWithoutInstallation();
    void launcherSaysWhy();

private:
    QString programFolder() const { return wine.driveC() + "/Program Files/Marivo"; }
    QString userIni() const;
    // What msiexec says, by its exit code.
    int msiexec(const QStringList& args);
    // The registered folder the launcher starts the program from.
    QString installFolder();
    // The registry's uninstall entries named Marivo: their product codes to their values.
    QMap<QString, QMap<QString, QString>> uninstallEntries();
    // The lines of both registry hives that name Marivo or one of its product codes.
    QStringList registryLines();
    void runProbe(const QStringList& args, const QString& name, int ms);

    XDisplay x;
    // Beside the test program, not under /tmp: Wine knows no sticky bit, so /tmp looks like a
    // folder anyone may rename things in, and a copy below it keeps no settings of its own.
    QTemporaryDir work{QCoreApplication::applicationDirPath() + "/wine-XXXXXX"};
    WinePrefix wine{work.filePath("prefix"), work.filePath("home")};
    QStringList productCodes;
    QStringList filesBefore;
    QStringList registryBefore;
    QByteArray iniBeforeUpgrade;
};

void TestInstaller::initTestCase()
{
    QVERIFY(x.ok());
    QVERIFY(work.isValid());
    for (const char* msi : {MARIVO_OLDER_MSI, MARIVO_NEWER_MSI, MARIVO_OLDER_MSI_EARLIER_BUILD}) {
        QVERIFY2(QFile::exists(msi), msi);
        productCodes << msiProperty(msi, "ProductCode");
    }
    QVERIFY2(wine.boot(), "wineboot could not make a prefix");
    filesBefore = tree(wine.driveC());
    registryBefore = registryLines();
    QVERIFY2(!registryBefore.value(0).startsWith("cannot export"),
             qPrintable(registryBefore.value(0)));
}

void TestInstaller::cleanup()
{
    if (QTest::currentTestFailed()) {
        // wineserver -k ends whatever the key leaves running.
        if (!xdotool({"key", "Escape"}))
            qInfo("no Escape sent to the failed case's programs");
        wine.stop();
    }
}

void TestInstaller::cleanupTestCase()
{
    wine.stop();
}

QString TestInstaller::userIni() const
{
    QDirIterator it(wine.driveC() + "/users", {"Marivo.ini"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith("/AppData/Local/Marivo/Marivo.ini"))
            return path;
    }
    return QString();
}

int TestInstaller::msiexec(const QStringList& args)
{
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    const int code = wine.run(QStringList{"msiexec"} + args, 180000, &output);
    qInfo("msiexec %s took %lld ms", qPrintable(args.join(' ')), clock.elapsed());
    if (code != 0)
        qInfo("msiexec %s: exit code %d\n%s", qPrintable(args.join(' ')), code,
              output.right(2000).constData());
    return code;
}

QString TestInstaller::installFolder()
{
    QByteArray out;
    wine.run({"reg", "query", R"(HKLM\SOFTWARE\Marivo)", "/v", "InstallFolder"}, 60000, &out);
    const QRegularExpression value(R"(InstallFolder\s+REG_SZ\s+(.*\S))");
    return value.match(QString::fromUtf8(out)).captured(1);
}

QMap<QString, QMap<QString, QString>> TestInstaller::uninstallEntries()
{
    QByteArray out;
    wine.run({"reg", "query", R"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall)", "/s"},
             60000, &out);
    QMap<QString, QMap<QString, QString>> entries;
    QString key;
    QMap<QString, QString> values;
    const auto flush = [&] {
        if (values.value("DisplayName") == "Marivo")
            entries.insert(key.section('\\', -1), values);
        values.clear();
    };
    const QRegularExpression value(R"(^\s+(\S+)\s+REG_\w+\s*(.*)$)");
    for (const QByteArray& raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove('\r');
        if (line.startsWith("HKEY_")) {
            flush();
            key = line;
            continue;
        }
        const QRegularExpressionMatch m = value.match(line);
        if (m.hasMatch())
            values.insert(m.captured(1), m.captured(2).trimmed());
    }
    flush();
    return entries;
}

QStringList TestInstaller::registryLines()
{
    QStringList lines;
    for (const char* hive : {"HKLM", "HKCU"}) {
        const QString file = work.filePath(QString("%1.reg").arg(hive));
        QFile::remove(file);
        QByteArray said;
        const int code = wine.run({"reg", "export", hive, file, "/y"}, 60000, &said);
        if (code != 0)
            return {QString("cannot export %1: exit code %2: %3")
                        .arg(hive)
                        .arg(code)
                        .arg(QString::fromLocal8Bit(said.trimmed()))};
        const QByteArray data = fileBytes(file);
        // UTF-16 with a byte-order mark.
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(data.constData()) + 1, data.size() / 2 - 1);
        QString section;
        for (const QString& line : text.split("\r\n")) {
            if (line.startsWith('['))
                section = line;
            bool named = line.contains("marivo", Qt::CaseInsensitive);
            for (const QString& code : qAsConst(productCodes))
                named = named || line.contains(code, Qt::CaseInsensitive);
            if (named)
                lines << section + " " + line;
        }
    }
    return lines;
}

// A Win32 test program of the cross build, run to its end: every case it reports must pass.
void TestInstaller::runProbe(const QStringList& args, const QString& name, int ms)
{
    QByteArray out;
    const int code =
        wine.run(QStringList{build("tests/windows/" + name + ".exe")} + args, ms, &out);
    WineRun::log(out);
    QVERIFY2(out.contains((name + ": ").toUtf8()), out.right(2000).constData());
    QVERIFY2(WineRun::failedCases(out).isEmpty(), qPrintable(WineRun::failedCases(out)));
    QCOMPARE(code, 0);
}

// What Apps & features and a package manager read: name, version, maker, and one upgrade code
// for every version, per machine.
void TestInstaller::tables_data()
{
    QTest::addColumn<QString>("msi");
    QTest::addColumn<QString>("version");
    QTest::newRow("older") << MARIVO_OLDER_MSI << "0.0.1";
    QTest::newRow("newer") << MARIVO_NEWER_MSI << "0.0.2";
}

void TestInstaller::tables()
{
    QFETCH(QString, msi);
    QFETCH(QString, version);
    QVERIFY(QFileInfo(msi).fileName() == "Marivo-" + version + "-x64.msi");
    QCOMPARE(msiProperty(msi, "ProductName"), QString("Marivo"));
    QCOMPARE(msiProperty(msi, "ProductVersion"), version);
    QCOMPARE(msiProperty(msi, "Manufacturer"), QString("The Marivo project"));
    QCOMPARE(msiProperty(msi, "UpgradeCode").toUpper(), upgradeCode);
    QCOMPARE(msiProperty(msi, "ALLUSERS"), QString("1"));
    QCOMPARE(msiProperty(msi, "ARPPRODUCTICON"), QString("Marivo.ico"));
    QCOMPARE(QSet<QString>(productCodes.begin(), productCodes.end()).size(), 3);
    // The upgrade replaces every version up to this one, this one included (flags 256 | 512).
    bool replacesOwnVersion = false;
    for (const QStringList& row : msiTable(msi, "Upgrade"))
        replacesOwnVersion =
            replacesOwnVersion ||
            (row.value(2) == version && row.value(4) == "768" && row.value(6) == "MARIVO_REPLACED");
    QVERIFY2(replacesOwnVersion, "no upgrade row that replaces the same version");
    QProcess info;
    info.start("msiinfo", {"suminfo", msi});
    QVERIFY(info.waitForFinished(30000));
    QVERIFY(info.readAllStandardOutput().contains("Template: x64;1033"));
}

void TestInstaller::install()
{
    QCOMPARE(msiexec({"/i", MARIVO_OLDER_MSI, "/qn"}), 0);

    // The whole package, as the zip holds it.
    QTemporaryDir unpacked;
    QProcess unzip;
    unzip.setWorkingDirectory(unpacked.path());
    unzip.start("cmake", {"-E", "tar", "xf", MARIVO_WINDOWS_ZIP});
    QVERIFY(unzip.waitForFinished(60000));
    const QStringList package = tree(unpacked.filePath("Marivo"));
    QVERIFY(package.contains("platforms/qwindows.dll"));
    QCOMPARE(tree(programFolder()), package);
    QCOMPARE(fileBytes(programFolder() + "/Marivo.scr"),
             fileBytes(unpacked.filePath("Marivo/Marivo.scr")));

    // The launcher, and nothing of Qt, in the system folder.
    const QString system = wine.driveC() + "/windows/system32/";
    QCOMPARE(fileBytes(system + "Marivo.scr"), fileBytes(build("launcher/Marivo.scr")));
    QVERIFY(!QFile::exists(system + "Qt5Core.dll"));

    QCOMPARE(installFolder(), QString(R"(C:\Program Files\Marivo\)"));

    const auto entries = uninstallEntries();
    QCOMPARE(entries.size(), 1);
    const QMap<QString, QString> entry = entries.first();
    QCOMPARE(entries.firstKey(), productCodes.at(0));
    QCOMPARE(entry.value("DisplayVersion"), QString("0.0.1"));
    QCOMPARE(entry.value("Publisher"), QString("The Marivo project"));
    QVERIFY2(entry.value("UninstallString").contains("MsiExec.exe /X" + productCodes.at(0)),
             qPrintable(entry.value("UninstallString")));
    // Wine keeps the product's icon where Windows' Apps & features reads it from, but writes
    // no DisplayIcon value.
    QCOMPARE(fileBytes(wine.driveC() + "/windows/Installer/" + productCodes.at(0) + "/Marivo.ico"),
             fileBytes(QStringLiteral(MARIVO_SOURCE_DIR "/resources/Marivo.ico")));

    QStringList shortcuts;
    for (const QString& path : tree(wine.driveC()))
        if (path.endsWith("/Start Menu/Programs/Marivo Settings.lnk"))
            shortcuts << path;
    QCOMPARE(shortcuts.size(), 1);
}

// A GUI program (no console window), with the program's version block and icon, that loads
// system DLLs only.
void TestInstaller::launcherProgram()
{
    QProcess dump;
    dump.start("x86_64-w64-mingw32-objdump",
               {"-p", wine.driveC() + "/windows/system32/Marivo.scr"});
    QVERIFY(dump.waitForFinished(30000));
    const QString headers = QString::fromUtf8(dump.readAllStandardOutput());
    QVERIFY2(headers.contains(QRegularExpression(R"(Subsystem\s+00000002\s+\(Windows GUI\))")),
             "not a GUI program");
    QStringList imports;
    const QRegularExpression dll(R"(DLL Name: (\S+))");
    for (auto it = dll.globalMatch(headers); it.hasNext();)
        imports << it.next().captured(1).toLower();
    imports.sort();
    QCOMPARE(imports, QStringList({"advapi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"}));

    runProbe({launcherPath}, "resources_wine", 60000);
}

// The saver through the launcher: the scene on the whole screen, a key ends it with exit code 0,
// and the installed copy keeps its settings in the user's folder.
void TestInstaller::saverThroughLauncher()
{
    QProcess saver;
    QVERIFY(wine.start(saver, {launcherPath, "/s"}));
    const quint32 w = WineRun::titledWindow(x, "Marivo", x.geometry(x.root()).size(), saver, 30000);
    QVERIFY2(w, "no full-screen window");
    QString problem;
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return (problem = SeaShot::sceneProblem(x.image(x.root()))).isEmpty(); }, 20000),
        qPrintable(problem));
    QCOMPARE(QSettings(userIni(), QSettings::IniFormat).value("1F").toString(), QString("true"));
    QVERIFY(pressKey(w));
    QVERIFY(WineRun::endsWith(saver, 20000, 0));

    QVERIFY2(!userIni().isEmpty(), "no Marivo.ini in the user's AppData\\Local\\Marivo");
    QSettings s(userIni(), QSettings::IniFormat);
    QCOMPARE(s.value("1F").toString(), QString("false"));
    QCOMPARE(s.value("SeaWave").toInt(), SettingsLiterals::byDefault("SeaWave").toInt());
    // Nothing of the settings in the program's folder, although Wine lets everyone write there.
    QCOMPARE(tree(programFolder()).filter("Marivo.ini"), QStringList());
}

void TestInstaller::settingsThroughLauncher_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("/c") << QStringList{launcherPath, "/c"};
    QTest::newRow("/c:HWND") << QStringList{launcherPath, "/c:1234"};
    QTest::newRow("no argument") << QStringList{launcherPath};
    // What the Start menu runs.
    QTest::newRow("Start-menu shortcut") << QStringList{"start", "/wait", QString()};
}

void TestInstaller::settingsThroughLauncher()
{
    QFETCH(QStringList, args);
    if (args.last().isEmpty()) {
        for (const QString& path : tree(wine.driveC()))
            if (path.endsWith("/Start Menu/Programs/Marivo Settings.lnk"))
                args.last() = "C:\\" + QString(path).replace('/', '\\');
    }
    QProcess dialog;
    QVERIFY(wine.start(dialog, args));
    // Watched without its starter, which may end first ("start" of a shortcut).
    quint32 w = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (quint32 c : x.children(x.root()))
                         if (x.title(c) == "Settings" && x.isViewable(c))
                             w = c;
                     return w != 0;
                 },
                 30000),
             "no settings dialog");
    QCOMPARE(QSettings(userIni(), QSettings::IniFormat).value("3F").toString(), QString("true"));
    QVERIFY(xdotool({"key", "--window", QString::number(w), "Escape"}));
    QVERIFY(WineRun::endsWith(dialog, 20000, 0));
    // "start" may end before the program: the dialog's own end shows in the file.
    QTRY_COMPARE_WITH_TIMEOUT(QSettings(userIni(), QSettings::IniFormat).value("3F").toString(),
                              QString("false"), 20000);
}

// The preview through the launcher lands in the host; the host destroyed ends the program and
// the launcher.
void TestInstaller::previewThroughLauncher()
{
    runProbe({launcherPath, "320", "240", "destroy", "2000", "launched"}, "preview_host", 90000);
    QCOMPARE(QSettings(userIni(), QSettings::IniFormat).value("2F").toString(), QString("false"));
}

void TestInstaller::refusedPreview_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no handle") << QStringList{"/p"};
    QTest::newRow("handle 0") << QStringList{"/p", "0"};
}

// The program's exit code comes back through the launcher.
void TestInstaller::refusedPreview()
{
    QFETCH(QStringList, args);
    QCOMPARE(wine.run(QStringList{launcherPath} + args, 60000), 2);
}

// taskkill /f on the launcher ends the program within 2 s (the job it runs in).
void TestInstaller::launcherKilled()
{
    runProbe({launcherPath}, "launcher_probe", 90000);
}

// A copy unzipped by the user keeps its settings beside itself, also where Marivo is installed.
void TestInstaller::unzippedCopyKeepsItsFolder()
{
    const QByteArray installedIni = fileBytes(userIni());
    QVERIFY(!installedIni.isEmpty());
    QProcess unzip;
    unzip.setWorkingDirectory(work.path());
    unzip.start("cmake", {"-E", "tar", "xf", MARIVO_WINDOWS_ZIP});
    QVERIFY(unzip.waitForFinished(60000));
    const QString copy = work.filePath("Marivo");
    QProcess saver;
    QVERIFY(wine.start(saver, {"Marivo.scr", "/s"}, copy));
    const quint32 w = WineRun::titledWindow(x, "Marivo", x.geometry(x.root()).size(), saver, 30000);
    QVERIFY2(w, "no full-screen window");
    // The key is pressed once the saver draws: a loaded machine can show the window long before.
    QTRY_VERIFY_WITH_TIMEOUT(
        QSettings(copy + "/Marivo.ini", QSettings::IniFormat).value("1F").toString() == "true",
        20000);
    QString problem;
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return (problem = SeaShot::sceneProblem(x.image(x.root()))).isEmpty(); }, 20000),
        qPrintable(problem));
    QVERIFY(pressButton());
    QVERIFY(WineRun::endsWith(saver, 20000, 0));
    QCOMPARE(QSettings(copy + "/Marivo.ini", QSettings::IniFormat).value("1F").toString(),
             QString("false"));
    QCOMPARE(fileBytes(userIni()), installedIni);
}

// The same installer again, and another build of the same version (a product code of its own),
// leave one installation: the latter replaces the former.
void TestInstaller::sameVersionAgain()
{
    QCOMPARE(msiexec({"/i", MARIVO_OLDER_MSI, "/qn"}), 0);
    QCOMPARE(uninstallEntries().keys(), QStringList{productCodes.at(0)});
    QCOMPARE(msiexec({"/i", MARIVO_OLDER_MSI_EARLIER_BUILD, "/qn"}), 0);
    QCOMPARE(uninstallEntries().keys(), QStringList{productCodes.at(2)});
    QVERIFY(QFile::exists(programFolder() + "/Marivo.scr"));
}

// The newer replaces the older and leaves the user's settings as they were; the older then
// refuses to go over the newer.
void TestInstaller::upgrade()
{
    iniBeforeUpgrade = fileBytes(userIni());
    QVERIFY(!iniBeforeUpgrade.isEmpty());
    QCOMPARE(msiexec({"/i", MARIVO_NEWER_MSI, "/qn"}), 0);
    auto entries = uninstallEntries();
    QCOMPARE(entries.keys(), QStringList{productCodes.at(1)});
    QCOMPARE(entries.first().value("DisplayVersion"), QString("0.0.2"));
    QVERIFY(QFile::exists(programFolder() + "/Marivo.scr"));
    QVERIFY(QFile::exists(wine.driveC() + "/windows/system32/Marivo.scr"));
    QCOMPARE(fileBytes(userIni()), iniBeforeUpgrade);

    QVERIFY(msiexec({"/i", MARIVO_OLDER_MSI, "/qn"}) != 0);
    entries = uninstallEntries();
    QCOMPARE(entries.keys(), QStringList{productCodes.at(1)});
}

// Nothing of the installation stays: files, shortcut and registry values as before the
// install; only the user's settings (and Qt's shader cache the program made) remain.
void TestInstaller::uninstall()
{
    QVERIFY(!registryLines().isEmpty());
    QCOMPARE(msiexec({"/x", MARIVO_NEWER_MSI, "/qn"}), 0);

    QStringList added;
    for (const QString& path : tree(wine.driveC())) {
        if (filesBefore.contains(path))
            continue;
        if (path.contains(QRegularExpression("^users/[^/]+/AppData/Local/(Marivo|cache)(/|$)")) ||
            path == "windows/Installer")
            continue;
        added << path;
    }
    QCOMPARE(added, QStringList());
    QStringList gone;
    for (const QString& path : qAsConst(filesBefore))
        if (!QFile::exists(wine.driveC() + "/" + path))
            gone << path;
    QCOMPARE(gone, QStringList());
    const QStringList registryAfter = registryLines();
    QVERIFY2(registryAfter == registryBefore,
             qPrintable(QString("before the install:\n%1\nafter the uninstall:\n%2")
                            .arg(registryBefore.join('\n'), registryAfter.join('\n'))));
    QCOMPARE(uninstallEntries().size(), 0);
    QCOMPARE(fileBytes(userIni()), iniBeforeUpgrade);
}

void TestInstaller::folderFromCommandLine_data()
{
    QTest::addColumn<QString>("property");
    QTest::addRow("INSTALLDIR") << "INSTALLDIR";
    QTest::addRow("TARGETDIR") << "TARGETDIR";
    QTest::addRow("ProgramFiles64Folder") << "ProgramFiles64Folder";
}

// The launcher in the system folder starts the registered program for every user: no property
// given to msiexec moves it out of Program Files (to a folder where any user may write).
void TestInstaller::folderFromCommandLine()
{
    QFETCH(QString, property);
    const auto remove = qScopeGuard([this] { msiexec({"/x", MARIVO_OLDER_MSI, "/qn"}); });
    // A folder of its own per property: Wine's msiexec /x leaves a moved installation behind.
    const QString elsewhere = "Moved-" + property;
    QCOMPARE(msiexec({"/i", MARIVO_OLDER_MSI, "/qn", property + "=C:\\" + elsewhere + "\\"}), 0);
    QVERIFY(QFile::exists(programFolder() + "/Marivo.scr"));
    QCOMPARE(tree(wine.driveC() + "/" + elsewhere), QStringList());
    QCOMPARE(installFolder(), QString(R"(C:\Program Files\Marivo\)"));
}

// With nothing registered the launcher takes Marivo.scr beside itself, never itself; with no
// program at all it ends with exit code 3. "/p 0" ends the program at once with exit code 2.
void TestInstaller::launcherWithoutInstallation_data()
{
    QTest::addColumn<QString>("launcherName");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<int>("code");
    QTest::newRow("beside the program") << "Launcher.scr" << true << 2;
    QTest::newRow("alone") << "Launcher.scr" << false << 3;
    QTest::newRow("alone, named as the program") << "Marivo.scr" << false << 3;
}

void TestInstaller::launcherWithoutInstallation()
{
    QFETCH(QString, launcherName);
    QFETCH(bool, besideProgram);
    QFETCH(int, code);
    QCOMPARE(wine.run({"reg", "query", R"(HKLM\SOFTWARE\Marivo)"}, 60000), 1);
    QTemporaryDir alone(work.filePath("alone-XXXXXX"));
    const QString folder = besideProgram ? work.filePath("Marivo") : alone.path();
    QVERIFY(QFile::exists(work.filePath("Marivo/Marivo.scr")));
    const QString launcher = folder + "/" + launcherName;
    QFile::remove(launcher);
    QVERIFY(QFile::copy(build("launcher/Marivo.scr"), launcher));
    QCOMPARE(wine.run({launcher, "/p", "0"}, 60000), code);
    QFile::remove(launcher);
}

// Opened by the user (the settings) with no program to start, the launcher says so.
void TestInstaller::launcherSaysWhy()
{
    QTemporaryDir alone(work.filePath("alone-XXXXXX"));
    const QString launcher = alone.filePath("Marivo.scr");
    QVERIFY(QFile::copy(build("launcher/Marivo.scr"), launcher));
    QProcess settings;
    QVERIFY(wine.start(settings, {launcher, "/c"}));
    const quint32 message = WineRun::titledWindow(x, "Marivo", QSize(), settings, 30000);
    QVERIFY2(message, "no message");
    QVERIFY(xdotool({"key", "--window", QString::number(message), "Return"}));
    QVERIFY(WineRun::endsWith(settings, 20000, 3));
}

QTEST_MAIN(TestInstaller)
#include "tst_installer.moc"
