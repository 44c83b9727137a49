#include "platform/files.h"
#include "render/settingsfile/CRunFlagLocks.h"
#include "render/settingsfile/CSettingsFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ForeignValues.h"
#include "tests/support/RunFlagHolder.h"
#include "tests/support/SettingsFolder.h"
#include "tests/support/SettingsText.h"
#include "tests/support/TestUser.h"
#include "tests/support/testsupport.h"

#include <QStorageInfo>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using ForeignValues::be32;
using ForeignValues::nestedLists;
using ForeignValues::variantValue;
using SettingsText::absentText;
using SettingsText::defaultText;
using SettingsText::keyed;
using TestSupport::dataFile;
using TestSupport::fileBytes;
using TestSupport::keysIn;
using TestSupport::sorted;

namespace {

// Hands a path to the user of settingsLocation, who may then write there, or opens it for
// reading and running only.
bool giveAway(const QString& path, bool writable)
{
    return TestUser::giveAway(path, writable, writable ? 0700 : 0555);
}

// The flag as another process of this program reads it.
bool readElsewhere(const QString& ini, const QString& flag)
{
    QProcess reader;
    ChildRun::start(reader, "reader", {"MARIVO_TEST_INI=" + ini, "MARIVO_TEST_FLAG=" + flag});
    return reader.waitForFinished(30000) && reader.readAllStandardOutput() == "1\n";
}

// Starts the copy of this test at program, as the test user, asking where its settings go, with
// the environment's variables (name=value) on top of the child's own.
void startLocation(QProcess& child, const QString& program, const QStringList& variables)
{
    QProcessEnvironment env = ChildRun::environment();
    for (const QString& variable : variables)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));
    child.setProcessEnvironment(env);
    const QStringList command = TestUser::command(program, ChildRun::arguments("location"));
    child.start(command.first(), command.mid(1));
}

QString lockOf(const QString& ini, const QString& flag, qint64 pid)
{
    return ini + "." + flag + "-" + QString::number(pid) + ".lock";
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffff;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// An image declaring 23000 x 23000 RGBA pixels (2 GB) with the start of its data only.
QByteArray hugeImage()
{
    const QByteArray header = be32(23000) + be32(23000) + QByteArray("\x08\x06\0\0\0", 5);
    return variantValue(70, be32(1) + "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) +
                                pngChunk("IDAT", "\x78\x9c"));
}

// A file with a value the program does not write under key, in [General] or in a section of its
// own, between settings it does write; withFlag adds the line a run flag put down leaves (first,
// as its key sorts before the others).
QByteArray fileAround(const QByteArray& key, const QByteArray& value, bool inGeneral, bool withFlag)
{
    const QByteArray line = key + '=' + value + '\n';
    return "[General]\n" + QByteArray(withFlag ? "2F=false\n" : "") + "SeaWave=7\n" +
           (inGeneral ? line : QByteArray()) + "Balloon=false\n" + "\n[Other]\nKeep=1\n" +
           (inGeneral ? QByteArray() : line);
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void hostileFiles_data();
    void hostileFiles();
    void foreignValues_data();
    void foreignValues();
    void writtenAroundForeignValues();
    void storedFiles_data();
    void storedFiles();
    void noFileUntilFirstFlag();
    void deletedFileIsWrittenAgain();
    void runFlags();
    void concurrentWriters();
    void leftoverOwnLock();
    void lockNotTaken();
    void killedHolder();
    void takenWhileRead_data();
    void takenWhileRead();
    void settingsLocation_data();
    void settingsLocation();
    void fileBesideTakenOver_data();
    void fileBesideTakenOver();
    void fileBesideRefused_data();
    void fileBesideRefused();
    // The second processes of the cases above; the parent skips them.
    void location();
    void foreignReader();
    void writer();
    void reader();
    void holder();
    void busyReader();
    void taker();
};

// Whatever a hand-edited file holds, every setting reads as a value of its kind: missing or
// unreadable ones as false, 0 or an invalid colour. Counts are read as they stand, held to the
// int range (the scene limits them further).
void TestSettingsFile::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // the settings that read other than absent
    QTest::newRow("only SeaWave=5")
        << QByteArray("[General]\nSeaWave=5\n") << QStringList{"SeaWave=5"};
    QTest::newRow("colour by hand")
        << QByteArray("[General]\nRainColor=#00ff00\n") << QStringList{"RainColor=#00ff00"};
    QTest::newRow("named colour, spaces")
        << QByteArray("[General]\nSeaWave = 5\nBalloon = true\nTornadoColor=red\n")
        << QStringList{"SeaWave=5", "Balloon=1", "TornadoColor=#ff0000"};
    QTest::newRow("huge and negative counts")
        << QByteArray("[General]\nRainDrop=2147483647\nSeaWave=99999\nTornadoDrop=-7\n")
        << QStringList{"RainDrop=2147483647", "SeaWave=99999", "TornadoDrop=-7"};
    QTest::newRow("counts beyond int")
        << QByteArray("[General]\nRainDrop=99999999999999999999\nSeaWave=-99999999999\n"
                      "TornadoDrop=4294967298\n")
        << QStringList{"SeaWave=-2147483648", "TornadoDrop=2147483647"};
    // Any text but "", "0" and "false" reads as true.
    QTest::newRow("wrong types")
        << QByteArray("[General]\nBalloon=maybe\nSeaWave=lots\nRainColor=12\nSeaColor=true\n"
                      "Sound=@Invalid()\nFlow=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\tQDateTime)\n")
        << QStringList{"Balloon=1"};
    QTest::newRow("broken variants")
        << QByteArray("[General]\nBalloonColor=@Variant(\nSeaColor=@Variant(\\0\\0\\0\\x43\\x1\n"
                      "RainColor=@Variant(\\xff\\xff\\xff\\xff)\nTornadoColor=\"@Variant(zz\"\n")
        << QStringList();
    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 256);
    QTest::newRow("binary junk") << junk << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestSettingsFile::hostileFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    SettingsFolder f;
    QVERIFY(f.write(file));
    QCOMPARE(SettingsText::fromValues(CSettingsFile(f.ini()).read()), keyed(expected, absentText));
}

// Values the program does not write that Qt would rebuild at any cost (nested lists deep enough
// to overflow the stack, a list or an image declaring gigabytes), and files over 1 MiB. A
// process reading such a file and putting a run flag up and down ends normally, within limits
// of time and memory. Under a key of the program's the value reads as missing and the process
// says so once; under a key of someone else's it is not even decoded. The other settings read as
// written and the file keeps every byte it had; a file over 1 MiB counts as missing, is never
// written, and the process says so once.
void TestSettingsFile::foreignValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<int>("said"); // lines on stderr
    const QStringList written{"SeaWave=7", "Balloon=0"};
    const QList<QPair<const char*, QByteArray>> values{
        {"lists nested 100000 deep", nestedLists(100000)},
        {"list of 2^31 entries", variantValue(9, be32(0x80000000))},
        {"image of 23000 x 23000", hugeImage()}};
    for (const bool inGeneral : {true, false}) {
        const char* section = inGeneral ? "[General]" : "[Other]";
        for (const auto& value : values) {
            QTest::addRow("%s in %s", value.first, section)
                << fileAround("Deep", value.second, inGeneral, false)
                << fileAround("Deep", value.second, inGeneral, true) << keyed(written, absentText)
                << 0;
        }
        const QByteArray deepest = fileAround("Deep", nestedLists(300000), inGeneral, false);
        QTest::addRow("lists nested 300000 deep, over 1 MiB, in %s", section)
            << deepest << deepest << keyed({}, defaultText) << 1;
    }
    for (const auto& value : values) {
        QTest::addRow("%s as RainDrop", value.first)
            << fileAround("RainDrop", value.second, true, false)
            << fileAround("RainDrop", value.second, true, true) << keyed(written, absentText) << 1;
    }
}

void TestSettingsFile::foreignValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, read);
    QFETCH(int, said);
    SettingsFolder f;
    QVERIFY(f.write(file));
    QProcess child;
    ChildRun::start(child, "foreignReader", {"MARIVO_TEST_INI=" + f.ini()});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList report = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n');
    QCOMPARE(report.mid(0, read.size()), read);
    const int grownMiB = report.value(read.size()).toInt();
    QVERIFY2(grownMiB < 200, qPrintable(QString("%1 MiB more address space").arg(grownMiB)));
    const QStringList lines =
        QString::fromLocal8Bit(child.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), said);
    if (said > 0)
        QVERIFY2(lines.first().contains(f.ini()), qPrintable(lines.first()));
    // Where the bytes part, with some context: the files are too large to print whole.
    const QByteArray now = fileBytes(f.ini());
    int at = 0;
    while (at < now.size() && at < after.size() && now.at(at) == after.at(at))
        ++at;
    QVERIFY2(now == after,
             qPrintable(QString("bytes differ at %1: \"%2\" for \"%3\"")
                            .arg(at)
                            .arg(QString::fromLatin1(now.mid(at, 40).toPercentEncoding()))
                            .arg(QString::fromLatin1(after.mid(at, 40).toPercentEncoding()))));
}

// Writing into a file with a value the program does not write: its lines for the keys written
// take the place of those keys' lines in [General] (however that is spelt, in however many
// parts), the others go before the first key of [General] that sorts after them, or after its
// last line; comments, other sections and the value stay byte for byte, and the settings read
// back as written.
void TestSettingsFile::writtenAroundForeignValues()
{
    const QByteArray foreign = "Deep=" + variantValue(9, be32(0x80000000)) + '\n';
    const QByteArray head = "; by hand\n[general]\nSeaWave";
    const QByteArray tail = ";waves\n" + foreign + "\n[Other]\nSeaWave=1\n[General]\nRain=false";
    SettingsFolder f;
    QVERIFY(f.write(head + " = 7 " + tail + '\n'));
    CSettingsFile settings(f.ini());
    QCOMPARE(settings.read().value("SeaWave").toInt(), 7);
    settings.write({{"SeaWave", 42}, {"Sound", false}, {"RainColor", QColor(1, 2, 3)}});
    QCOMPARE(fileBytes(f.ini()),
             "; by hand\n[general]\n"
             "RainColor=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\x1\\x1\\x2\\x2\\x3\\x3\\0\\0)\n"
             "SeaWave=42" +
                 tail + "\nSound=false\n");
    QCOMPARE(SettingsText::fromValues(settings.read()),
             keyed({"SeaWave=42", "Rain=0", "RainColor=#010203", "Sound=0"}, absentText));
}

// The program's own files are read as they were written, and writing what was read gives the
// same bytes.
void TestSettingsFile::storedFiles_data()
{
    QTest::addColumn<QString>("file");         // empty: no file at all
    QTest::addColumn<QStringList>("expected"); // the settings away from their defaults
    QTest::addColumn<QString>("written");
    QTest::newRow("no file") << QString() << QStringList() << "defaults.ini";
    QTest::newRow("defaults") << "defaults.ini" << QStringList() << "defaults.ini";
    QTest::newRow("defaults, Qt 6") << "qt6-defaults.ini" << QStringList() << "qt6-defaults.ini";
    QTest::newRow("every key changed") << "every-key-changed.ini"
                                       << QStringList{"Balloon=0",
                                                      "BalloonColor=#010203",
                                                      "BalloonTexture=0",
                                                      "Rain=0",
                                                      "RainColor=#fe8007",
                                                      "RainDrop=1234",
                                                      "SeaColor=#112233",
                                                      "SeaFog=0",
                                                      "SeaTextured=0",
                                                      "SeaWave=77",
                                                      "SeaWired=1",
                                                      "Tornado=0",
                                                      "TornadoColor=#c86432",
                                                      "TornadoDrop=4321",
                                                      "Flow=0",
                                                      "Sound=0"}
                                       << "every-key-changed.ini";
    QTest::newRow("every key changed and run flags, Qt 6")
        << "qt6-every-key-changed.ini" << QStringList{"Balloon=0",        "BalloonColor=#0a141e",
                                                      "BalloonTexture=0", "RainColor=#fa8000",
                                                      "RainDrop=98765",   "SeaColor=#00ff7f",
                                                      "SeaFog=0",         "SeaTextured=0",
                                                      "SeaWave=42",       "SeaWired=1",
                                                      "Tornado=0",        "TornadoColor=#ffffff",
                                                      "TornadoDrop=1000", "Flow=0",
                                                      "Sound=0"}
        << "qt6-every-key-changed.ini";
}

void TestSettingsFile::storedFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, written);
    SettingsFolder f;
    if (!file.isEmpty())
        QVERIFY(f.write(fileBytes(dataFile(file))));
    CSettingsFile settings(f.ini());
    const QVariantMap values = settings.read();
    QCOMPARE(SettingsText::fromValues(values), keyed(expected, defaultText));
    settings.write(values);
    const QByteArray want = fileBytes(dataFile(written));
    QVERIFY(!want.isEmpty());
    QCOMPARE(fileBytes(f.ini()), want);
}

// Without a file nothing is written until a run flag goes up; then the file gets every setting
// as the scene has it, and the flag.
void TestSettingsFile::noFileUntilFirstFlag()
{
    SettingsFolder f;
    CSettingsFile settings(f.ini());
    QCOMPARE(SettingsText::fromValues(settings.read()), keyed({}, defaultText));
    QVERIFY(!settings.readRunFlag("1F"));
    QVERIFY(!QFile::exists(f.ini()));

    QVariantMap values = settings.read();
    values["RainColor"] = QColor(1, 2, 3);
    settings.writeRunFlag("2F", true, values);
    QCOMPARE(keysIn(f.ini()), sorted(SettingsLiterals::keys() << "2F"));
    const QSettings s(f.ini(), QSettings::IniFormat);
    QCOMPARE(s.value("RainColor").value<QColor>(), QColor(1, 2, 3));
    QCOMPARE(s.value("2F").toBool(), true);
    QVERIFY(settings.readRunFlag("2F"));
}

// A file removed while a flag is up is written again, with the settings given, when the flag
// comes down.
void TestSettingsFile::deletedFileIsWrittenAgain()
{
    SettingsFolder f;
    CSettingsFile settings(f.ini());
    QVariantMap values = settings.read();
    settings.writeRunFlag("1F", true, values);
    QVERIFY(QFile::remove(f.ini()));
    values["SeaWave"] = 42;
    settings.writeRunFlag("1F", false, values);
    QCOMPARE(keysIn(f.ini()), sorted(SettingsLiterals::keys() << "1F"));
    const QSettings s(f.ini(), QSettings::IniFormat);
    QCOMPARE(s.value("SeaWave").toInt(), 42);
    QCOMPARE(s.value("1F").toBool(), false);
}

void TestSettingsFile::runFlags()
{
    SettingsFolder f;
    QVERIFY(f.write("[General]\nSeaWave=2\n1F=true\n"));
    auto settings = std::make_unique<CSettingsFile>(f.ini());
    // Left true by a process that is gone: it does not count.
    QVERIFY(!settings->readRunFlag("1F"));
    {
        const RunFlagHolder saver(f.ini(), "1F");
        QVERIFY(settings->readRunFlag("1F"));
        QVERIFY(!settings->readRunFlag("3F"));
    }
    QVERIFY(!settings->readRunFlag("1F"));
    settings->writeRunFlag("3F", true, {});
    QVERIFY(settings->readRunFlag("3F"));
    {
        // Two holders: the flag counts until both let it go, whatever the file says.
        const RunFlagHolder other(f.ini(), "3F");
        settings->writeRunFlag("3F", false, {});
        QVERIFY(settings->readRunFlag("3F"));
    }
    QVERIFY(!settings->readRunFlag("3F"));
    settings->writeRunFlag("3F", true, {});
    // The file existed, so no settings were added to it.
    QCOMPARE(keysIn(f.ini()), (QStringList{"1F", "3F", "SeaWave"}));
    // A holder that goes lets its flags go.
    settings.reset();
    QVERIFY(!CSettingsFile(f.ini()).readRunFlag("3F"));
}

// One process puts a run flag up and down while another writes the settings, a few hundred
// times each: the file stays whole.
void TestSettingsFile::concurrentWriters()
{
    SettingsFolder f;
    QVERIFY(f.write("[General]\nSeaWave=4\n"));
    QProcess flags, writer;
    ChildRun::start(flags, "writer", {"MARIVO_TEST_INI=" + f.ini(), "MARIVO_TEST_WRITES=flags"});
    ChildRun::start(writer, "writer",
                    {"MARIVO_TEST_INI=" + f.ini(), "MARIVO_TEST_WRITES=settings"});
    QVERIFY(flags.waitForFinished(120000));
    QVERIFY(writer.waitForFinished(120000));
    QCOMPARE(flags.exitCode(), 0);
    QCOMPARE(writer.exitCode(), 0);
    const QSettings s(f.ini(), QSettings::IniFormat);
    QCOMPARE(s.status(), QSettings::NoError);
    QCOMPARE(keysIn(f.ini()), sorted(SettingsLiterals::keys() << "1F"));
    QCOMPARE(s.value("SeaWave").toInt(), 4);
    QCOMPARE(s.value("RainColor").value<QColor>().isValid(), false);
}

// A lock file with this process's pid that nobody holds was left by an earlier process with the
// same pid: stale, it makes way for ours. The flag counts while we hold it and not after.
void TestSettingsFile::leftoverOwnLock()
{
    SettingsFolder f;
    QVERIFY(f.write("[General]\nSeaWave=2\n"));
    const qint64 pid = QCoreApplication::applicationPid();
    const QString lock = lockOf(f.ini(), "1F", pid);
    {
        QFile left(lock);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(QByteArray::number(pid) + "\n" + QCoreApplication::applicationName().toUtf8() +
                   "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    CSettingsFile settings(f.ini());
    settings.writeRunFlag("1F", true, {});
    QVERIFY(readElsewhere(f.ini(), "1F"));
    settings.writeRunFlag("1F", false, {});
    QVERIFY(!readElsewhere(f.ini(), "1F"));
    QVERIFY(!QFile::exists(lock));
}

// A holder whose lock cannot be made (here in a folder its user may not write; a full disk is
// alike) says so in one line and leaves the file as it was: a true that no lock proves would
// mislead every reader.
void TestSettingsFile::lockNotTaken()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Marivo.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("SeaWave", 2);
    }
    QVERIFY(giveAway(dir.path(), false));
    QProcess holder;
    holder.setProcessEnvironment(
        ChildRun::environment({"MARIVO_TEST_INI=" + ini, "MARIVO_TEST_FLAG=1F"}));
    const QStringList command =
        TestUser::command(QCoreApplication::applicationFilePath(), ChildRun::arguments("holder"));
    holder.start(command.first(), command.mid(1));
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine(), QByteArray("0\n"));
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
    QCOMPARE(holder.exitCode(), 0);
    const QStringList errors =
        QString::fromLocal8Bit(holder.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QDir::toNativeSeparators(ini) + ".1F-"),
             qPrintable(errors.first()));
    QCOMPARE(keysIn(ini), QStringList{"SeaWave"});
}

// A holder that is killed takes its lock with it: the flag stops counting at once, though the
// file still says true. Its lock file stays until past the moment a holder may need between
// creating and locking it, and is removed then.
void TestSettingsFile::killedHolder()
{
    SettingsFolder f;
    QVERIFY(f.write("[General]\nSeaWave=2\n"));
    QProcess holder;
    ChildRun::start(holder, "holder", {"MARIVO_TEST_INI=" + f.ini(), "MARIVO_TEST_FLAG=1F"});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine(), QByteArray("1\n"));
    const QString lock = lockOf(f.ini(), "1F", holder.processId());
    CSettingsFile settings(f.ini());
    QVERIFY(settings.readRunFlag("1F"));
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
    QCOMPARE(QSettings(f.ini(), QSettings::IniFormat).value("1F").toString(), QString("true"));
    QVERIFY(!settings.readRunFlag("1F"));
    QVERIFY(QFile::exists(lock));
    QFile left(lock);
    QVERIFY(left.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
    QVERIFY(left.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                             QFileDevice::FileModificationTime));
    left.close();
    QVERIFY(!settings.readRunFlag("1F"));
    QVERIFY(!QFile::exists(lock));
}

// Readers ask about the flag while a holder puts it up and down: a reader that looks at a lock
// file its holder has just made and not yet locked must not leave the holder counting a flag
// that nothing proves (which every reader would take for stale and remove a few seconds later).
// Each time the holder counts its flag, the system says its file is held; a take that could not
// be locked leaves the flag down with a line. A holder that locks at once meets such a reader
// once in thousands of takes and takes again; with every flock slowed it meets one every time.
// On a local file system the holder asks its file as readers do; on one it does not know (a
// ramfs) it reads /proc/locks, and without /proc asks the file after all.
void TestSettingsFile::takenWhileRead_data()
{
    QTest::addColumn<int>("slowLockMs"); // how long each flock takes in holder and readers
    QTest::addColumn<int>("takingMs");
    QTest::addColumn<bool>("onRamfs");     // the settings folder is a ramfs
    QTest::addColumn<bool>("withoutProc"); // the holder sees an empty /proc
    QTest::addRow("holder locks at once") << 0 << 3000 << false << false;
    QTest::addRow("holder slow to lock") << 50 << 1500 << false << false;
    QTest::addRow("holder slow to lock, ramfs") << 50 << 1500 << true << false;
    QTest::addRow("holder slow to lock, ramfs, no /proc") << 50 << 1500 << true << true;
}

void TestSettingsFile::takenWhileRead()
{
    QFETCH(int, slowLockMs);
    QFETCH(int, takingMs);
    QFETCH(bool, onRamfs);
    QFETCH(bool, withoutProc);
    if ((onRamfs || withoutProc) && QProcess::execute("unshare", {"-rm", "true"}) != 0)
        QSKIP("no mount namespace of our own (unshare -rm)");
    // The whole case (readers and holder) in a mount namespace of its own, with a ramfs over
    // a folder of the case.
    const QString ramfs = qEnvironmentVariable("MARIVO_TEST_RAMFS");
    if (onRamfs && ramfs.isEmpty()) {
        QTemporaryDir mountPoint;
        QVERIFY(ChildRun::runCase(
            {"MARIVO_TEST_RAMFS=" + mountPoint.path()}, 120000,
            {"unshare", "-rm", "sh", "-c",
             "mount -t ramfs none \"$MARIVO_TEST_RAMFS\" && exec \"$0\" \"$@\""}));
        return;
    }
    SettingsFolder f;
    QString ini = f.ini();
    if (onRamfs) {
        QCOMPARE(QStorageInfo(ramfs).fileSystemType(), QByteArray("ramfs"));
        ini = ramfs + "/Marivo.ini";
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[General]\nSeaWave=2\n") > 0);
    } else {
        QVERIFY(f.write("[General]\nSeaWave=2\n"));
    }
    const QStringList env{"MARIVO_TEST_INI=" + ini, "MARIVO_TEST_FLAG=1F",
                          "MARIVO_TEST_MS=" + QString::number(takingMs)};
    QStringList slowEnv;
    if (slowLockMs > 0) {
#ifndef MARIVO_SLOW_LOCK_SHIM
        QSKIP("The slow flock is built without the sanitizers only");
#else
        slowEnv << "LD_PRELOAD=" MARIVO_SLOW_LOCK_SHIM
                << "MARIVO_SLOW_LOCK_MS=" + QString::number(slowLockMs);
#endif
    }
    QProcess readers[2];
    for (QProcess& reader : readers) {
        ChildRun::start(reader, "busyReader", env + slowEnv << "MARIVO_TEST_MS=30000");
        QVERIFY(reader.waitForReadyRead(30000));
    }
    QProcess taker;
    if (withoutProc) {
        // A mount namespace of its own, an empty /proc over the system's.
        taker.setProcessEnvironment(ChildRun::environment(env + slowEnv));
        taker.start("unshare", QStringList{"-rm", "sh", "-c",
                                           "mount -t tmpfs none /proc && exec \"$0\" \"$@\"",
                                           QCoreApplication::applicationFilePath()} +
                                   ChildRun::arguments("taker"));
    } else {
        ChildRun::start(taker, "taker", env + slowEnv);
    }
    QVERIFY(taker.waitForFinished(30000));
    for (QProcess& reader : readers) {
        reader.kill();
        reader.waitForFinished(10000);
    }
    const QString out = QString::fromLocal8Bit(taker.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(taker.readAllStandardError());
    QVERIFY2(taker.exitStatus() == QProcess::NormalExit && taker.exitCode() == 0,
             qPrintable(out + err));
    const QStringList counts = out.split(' ', Qt::SkipEmptyParts);
    QCOMPARE(counts.size(), 2);
    const int taken = counts.at(0).toInt();
    const int refused = counts.at(1).toInt();
    QCOMPARE(err.count("Marivo: the run flag 1F stays down"), refused);
    if (slowLockMs == 0) {
        QVERIFY2(taken > 1000, qPrintable(out));
        QCOMPARE(refused, 0);
    }
}

void TestSettingsFile::settingsLocation_data()
{
    QTest::addColumn<bool>("binToUser"); // the program's folder is the user's (root's otherwise)
    QTest::addColumn<int>("binMode");
    QTest::addColumn<int>("parentMode"); // of the folder holding the program's folder
    QTest::addColumn<bool>("configWritable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own closed folder") << true << 0700 << 0755 << true << "beside";
    QTest::newRow("unwritable executable folder") << false << 0555 << 0755 << true << "config";
    QTest::newRow("both folders unwritable") << false << 0555 << 0755 << false << "none";
    QTest::newRow("own folder all may write") << true << 0777 << 0755 << true << "config";
    QTest::newRow("own folder in a folder all may write")
        << true << 0700 << 0777 << true << "config";
    QTest::newRow("own folder in a sticky folder all may write")
        << true << 0700 << 01777 << true << "beside";
    // As root the folder's group is 65534's "nogroup", which is not the user's own group; the
    // other user is root.
    QTest::newRow("own folder another group may write") << true << 0770 << 0755 << true << "config";
    QTest::newRow("folder of another user all may write")
        << false << 0777 << 0755 << true << "config";
}

// A copy of this program, run twice as the test's user (tests/support/TestUser), reports where
// its settings file is; the second run must find the first run's flag in the file (though it no
// longer counts: the first run has ended).
void TestSettingsFile::settingsLocation()
{
    QFETCH(bool, binToUser);
    QFETCH(int, binMode);
    QFETCH(int, parentMode);
    QFETCH(bool, configWritable);
    QFETCH(QString, expected);
    // Without root the folder stays ours and in our own group.
    if (!TestUser::isRoot() && ((!binToUser && (binMode & 0222)) || binMode == 0770))
        QSKIP("another group and another user need the suite to run as root");
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), config = dir.filePath("config");
    const QString runtime = dir.filePath("runtime");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(config) && QDir().mkpath(runtime));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), bin + "/settings"));
    QVERIFY(TestUser::giveAway(dir.path(), false, parentMode) &&
            giveAway(bin + "/settings", false));
    QVERIFY(TestUser::giveAway(bin, binToUser, binMode) && giveAway(config, configWritable));
    QVERIFY(giveAway(runtime, true));
    const QString file = expected == "beside" ? bin + "/Marivo.ini" : config + "/Marivo/Marivo.ini";

    const QString stored = expected == "none" ? "0" : "1";
    for (const QString& before : {QStringLiteral("0"), stored}) {
        QProcess child;
        startLocation(
            child, bin + "/settings",
            {"HOME=" + config, "XDG_CONFIG_HOME=" + config, "XDG_RUNTIME_DIR=" + runtime});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList report =
            QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n');
        QCOMPARE(report.mid(0, 4), (QStringList{file, before, stored, "0"}));
    }
    QCOMPARE(QFile::exists(file), expected != "none");
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    };
    const QStringList besideFiles =
        expected == "beside" ? QStringList{"Marivo.ini", "settings"} : QStringList{"settings"};
    QCOMPARE(entries(bin), besideFiles);
    QCOMPARE(entries(config), expected == "config" ? QStringList{"Marivo"} : QStringList());
}

void TestSettingsFile::fileBesideTakenOver_data()
{
    QTest::addColumn<QString>("beside"); // what Marivo.ini beside the program is
    QTest::addColumn<bool>("userFileBefore");
    QTest::addColumn<int>("seaWave"); // in the user's file afterwards
    QTest::addColumn<int>("mode");    // of the file beside, and of its copy
    QTest::newRow("own file") << "own" << false << 3 << 0644;
    QTest::newRow("own file only its owner may read") << "own" << false << 3 << 0600;
    QTest::newRow("own file, user's file there") << "own" << true << 7 << 0644;
    QTest::newRow("link to an own file") << "link" << false << 10 << 0644;
    QTest::newRow("file of another user") << "other" << false << 10 << 0644;
}

// The program's folder stops being used (all may write into it): a settings file the user kept
// there is copied into the user's folder once, and only when it is the user's own plain file.
// The file beside the program is never written again.
void TestSettingsFile::fileBesideTakenOver()
{
    QFETCH(QString, beside);
    QFETCH(bool, userFileBefore);
    QFETCH(int, seaWave);
    QFETCH(int, mode);
    if (beside == "other" && !TestUser::isRoot())
        QSKIP("another user's file needs the suite to run as root");
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), config = dir.filePath("config");
    const QString besideFile = bin + "/Marivo.ini", userFile = config + "/Marivo/Marivo.ini";
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(config + "/Marivo"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), bin + "/settings"));
    const auto writeFile = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    const QString kept = beside == "link" ? dir.filePath("kept.ini") : besideFile;
    QVERIFY(writeFile(kept, "[General]\nSeaWave=3\n"));
    QVERIFY(TestUser::giveAway(kept, beside != "other", mode));
    if (beside == "link")
        QVERIFY(QFile::link(kept, besideFile));
    if (userFileBefore)
        QVERIFY(writeFile(userFile, "[General]\nSeaWave=7\n") && giveAway(userFile, true));
    QVERIFY(giveAway(dir.path(), false) && giveAway(bin + "/settings", false));
    QVERIFY(TestUser::giveAway(bin, true, 0777) && giveAway(config, true) &&
            giveAway(config + "/Marivo", true));

    for (const QByteArray besideNow : {"[General]\nSeaWave=3\n", "[General]\nSeaWave=5\n"}) {
        QVERIFY(writeFile(kept, besideNow));
        const QDateTime changed = QFileInfo(kept).lastModified();
        QProcess child;
        startLocation(child, bin + "/settings", {"XDG_CONFIG_HOME=" + config});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().split('\n').value(0), userFile.toLocal8Bit());
        QCOMPARE(QSettings(userFile, QSettings::IniFormat).value("SeaWave").toInt(), seaWave);
        QCOMPARE(fileBytes(kept), besideNow);
        QCOMPARE(QFileInfo(kept).lastModified(), changed);
    }
    // The copy is no more open than the file it came from (and the umask).
    if (beside == "own" && !userFileBefore) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(userFile).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode & ~int(mask));
    }
}

void TestSettingsFile::fileBesideRefused_data()
{
    QTest::addColumn<QString>("beside"); // what Marivo.ini beside the program is
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("own file with a second link") << "hard link";
}

// What is no plain file of the user's alone beside the program is not copied: the start neither
// waits for a FIFO's writer nor takes the contents of a file that has another name elsewhere
// (another user's link to it may be where the contents come from). One line says so.
void TestSettingsFile::fileBesideRefused()
{
    QFETCH(QString, beside);
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), config = dir.filePath("config");
    const QString besideFile = bin + "/Marivo.ini", userFile = config + "/Marivo/Marivo.ini";
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(config + "/Marivo"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), bin + "/settings"));
    if (beside == "fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(besideFile).constData(), 0644) == 0);
    } else {
        QFile f(besideFile);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[General]\nSeaWave=3\n") > 0);
        f.close();
        QVERIFY(::link(QFile::encodeName(besideFile).constData(),
                       QFile::encodeName(dir.filePath("elsewhere.ini")).constData()) == 0);
    }
    QVERIFY(TestUser::giveAway(besideFile, true, 0644));
    QVERIFY(giveAway(dir.path(), false) && giveAway(bin + "/settings", false));
    QVERIFY(TestUser::giveAway(bin, true, 0777) && giveAway(config, true) &&
            giveAway(config + "/Marivo", true));
    QProcess child;
    startLocation(child, bin + "/settings", {"XDG_CONFIG_HOME=" + config});
    const bool ended = child.waitForFinished(30000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    QVERIFY2(ended, "the start waited");
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().split('\n').value(0), userFile.toLocal8Bit());
    QCOMPARE(QSettings(userFile, QSettings::IniFormat).value("SeaWave").toInt(), 10);
    const QList<QByteArray> said = child.readAllStandardError().trimmed().split('\n');
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith("Marivo: " + besideFile.toLocal8Bit() + " is not used"),
             said.first().constData());
}

// The child of settingsLocation: the file chosen, the "1F" flag as found there, and the flag
// after putting it up and writing the settings.
static void runLocation()
{
    QCoreApplication::setApplicationName(QStringLiteral("Marivo"));
    CSettingsFile settings;
    const bool before = QSettings(settings.path(), QSettings::IniFormat).value("1F").toBool();
    const bool counted = settings.readRunFlag("1F");
    settings.writeRunFlag("1F", true, settings.read());
    settings.write(settings.read());
    std::printf("%s\n%d\n%d\n%d\n", qPrintable(settings.path()), before, settings.readRunFlag("1F"),
                counted);
}

// What a process of foreignValues sees of the file: the settings read, then how many MiB its
// address space grew at most while it read them and put run flag 2F up and down.
static qint64 peakAddressSpace()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

static void runForeign(const QString& ini)
{
    const qint64 before = peakAddressSpace();
    CSettingsFile settings(ini);
    const QVariantMap values = settings.read();
    settings.writeRunFlag("2F", true, values);
    settings.writeRunFlag("2F", false, values);
    std::printf("%s\n%lld\n", qPrintable(SettingsText::fromValues(values).join('\n')),
                (peakAddressSpace() - before) >> 20);
}

// The writer half of concurrentWriters, run as a second process of this test.
static void runWriter(const QString& ini, const QString& what)
{
    CSettingsFile settings(ini);
    const QVariantMap values = settings.read();
    for (int i = 0; i < 300; ++i) {
        if (what == QLatin1String("flags"))
            settings.writeRunFlag("1F", i % 2 == 0, values);
        else
            settings.write(values);
    }
}

// Another process's view of a flag, for the tests above.
static void runReader(const QString& ini, const QString& flag)
{
    std::printf("%d\n", CSettingsFile(ini).readRunFlag(flag));
}

// A holder in a process of its own: puts the flag up, tells how it reads it, and holds it until
// its input ends.
static void runHolder(const QString& ini, const QString& flag)
{
    CSettingsFile settings(ini);
    settings.writeRunFlag(flag, true, {});
    std::printf("%d\n", settings.readRunFlag(flag));
    std::fflush(stdout);
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly))
        input.readAll();
    settings.writeRunFlag(flag, false, {});
}

// A reader that asks about the flag as fast as it can for MARIVO_TEST_MS; a line says it began.
static void runBusyReader(const QString& ini, const QString& flag, int ms)
{
    std::printf("reading\n");
    std::fflush(stdout);
    const CSettingsFile settings(ini);
    QElapsedTimer time;
    time.start();
    while (time.elapsed() < ms)
        settings.readRunFlag(flag);
}

// A holder that puts the flag up and down as fast as it can for MARIVO_TEST_MS and, each time
// it counts the flag, asks the system about its lock file as a reader does (a fresh open: the
// lock is the open file's, not the process's). Prints how many takes held and how many were
// refused; false at the first take counted without a lock.
static bool runTaker(const QString& ini, const QString& flag, int ms)
{
    const std::wstring lock =
        QDir::toNativeSeparators(lockOf(ini, flag, QCoreApplication::applicationPid()))
            .toStdWString();
    int taken = 0;
    int refused = 0;
    QElapsedTimer time;
    time.start();
    while (time.elapsed() < ms) {
        if (!CRunFlagLocks::hold(ini, flag)) {
            ++refused;
            continue;
        }
        ++taken;
        const bool proven = Platform::lockFileState(lock) == Platform::LockState::Held;
        CRunFlagLocks::release(ini, flag);
        if (!proven) {
            std::printf("take %d counted without a lock\n", taken);
            return false;
        }
    }
    std::printf("%d %d\n", taken, refused);
    return true;
}

// A second process of this program as the cases above start it (tests/support/ChildRun): the
// settings file and the flag in MARIVO_TEST_INI and MARIVO_TEST_FLAG. Its messages go to its
// standard error, where the case reads them, not into its test log.
static bool asSecondProcess()
{
    if (!ChildRun::isChild())
        return false;
    qInstallMessageHandler(nullptr);
    return true;
}

static QString childIni()
{
    return qEnvironmentVariable("MARIVO_TEST_INI");
}

static QString childFlag()
{
    return qEnvironmentVariable("MARIVO_TEST_FLAG");
}

void TestSettingsFile::location()
{
    if (!asSecondProcess())
        QSKIP("run by settingsLocation and fileBesideTakenOver in a process of their own");
    runLocation();
}

void TestSettingsFile::foreignReader()
{
    if (!asSecondProcess())
        QSKIP("run by foreignValues in a process of its own");
    runForeign(childIni());
}

void TestSettingsFile::writer()
{
    if (!asSecondProcess())
        QSKIP("run by concurrentWriters in processes of their own");
    runWriter(childIni(), qEnvironmentVariable("MARIVO_TEST_WRITES"));
}

void TestSettingsFile::reader()
{
    if (!asSecondProcess())
        QSKIP("run by the cases on run flags in a process of its own");
    runReader(childIni(), childFlag());
}

void TestSettingsFile::holder()
{
    if (!asSecondProcess())
        QSKIP("run by lockNotTaken and killedHolder in a process of its own");
    runHolder(childIni(), childFlag());
}

void TestSettingsFile::taker()
{
    if (!asSecondProcess())
        QSKIP("run by takenWhileRead in a process of its own");
    QVERIFY(runTaker(childIni(), childFlag(), qEnvironmentVariableIntValue("MARIVO_TEST_MS")));
}

void TestSettingsFile::busyReader()
{
    if (!asSecondProcess())
        QSKIP("run by takenWhileRead in processes of their own");
    runBusyReader(childIni(), childFlag(), qEnvironmentVariableIntValue("MARIVO_TEST_MS"));
}

// No GUI: the settings file needs none.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
