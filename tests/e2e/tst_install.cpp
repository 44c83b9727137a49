/*
 * Runs cmake --install on the build folder that holds the tested executable, once into a plain
 * prefix and once staged, and compares the resulting tree with an exact list of files. It then
 * looks at each of them: the program's bytes, the link, the XML description and the desktop entry.
 * Two paths run through the checks: root is where the files really lie, prefix is what the
 * installed text must name.
 */
#include "tests/support/testsupport.h"

#include <QtTest>

#include <filesystem>

// cmake --install of this build into a temporary folder, as a user's prefix or staged for a
// package with DESTDIR: every file lands where the screensaver daemon and the desktop look.
namespace {

QString buildDir()
{
    return QFileInfo(MARIVO_EXECUTABLE).absolutePath();
}

QStringList filesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // QDirIterator gives no fixed order; once sorted, the list can be compared with a literal one.
    files.sort();
    return files;
}

using TestSupport::fileBytes;

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void install_data();
    void install();
};

void TestInstall::install_data()
{
    QTest::addColumn<bool>("staged");
    QTest::newRow("--prefix of a user's own") << false;
    QTest::newRow("DESTDIR, --prefix /usr") << true;
}

void TestInstall::install()
{
    QFETCH(bool, staged);
    QTemporaryDir dir;
    const QString prefix = staged ? QStringLiteral("/usr") : dir.filePath("prefix");
    // With the temporary folder at /tmp/a, a staged run has prefix /usr and root /tmp/a/usr;
    // otherwise both are /tmp/a/prefix.
    const QString root = staged ? dir.path() + prefix : prefix;
    QProcess cmake;
    if (staged) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", dir.path());
        cmake.setProcessEnvironment(env);
    }
    cmake.start("cmake", {"--install", buildDir(), "--prefix", prefix});
    QVERIFY(cmake.waitForFinished(60000));
    QVERIFY2(cmake.exitCode() == 0, cmake.readAllStandardError().constData());

    const QString program = "libexec/xscreensaver/marivo";
    const QString onPath = "bin/marivo";
    const QString description = "share/xscreensaver/config/marivo.xml";
    const QString entry = "share/applications/marivo.desktop";
    // Searched from the temporary folder, not from root, so a file that lands there outside the
    // prefix fails the case too.
    QCOMPARE(filesBelow(dir.path()),
             (QStringList{QDir(dir.path()).relativeFilePath(root + "/" + onPath),
                          QDir(dir.path()).relativeFilePath(root + "/" + program),
                          QDir(dir.path()).relativeFilePath(root + "/" + entry),
                          QDir(dir.path()).relativeFilePath(root + "/" + description)}));

    // Byte for byte: the install may not strip or rewrite the program.
    QVERIFY(fileBytes(root + "/" + program) == fileBytes(MARIVO_EXECUTABLE));
    QVERIFY(QFileInfo(root + "/" + program).permissions() & QFile::ExeOther);
    // On PATH: a relative link, so that a staged tree works wherever it is unpacked.
    const std::string link = QFile::encodeName(root + "/" + onPath).toStdString();
    QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(link).string()),
             QStringLiteral("../") + program);

    QXmlStreamReader xml(fileBytes(root + "/" + description));
    QStringList seen;
    // The continue steps into screensaver; each child is then read or skipped whole, so the next
    // call finds its sibling and not its content.
    while (xml.readNextStartElement()) {
        seen << xml.name().toString();
        if (xml.name() == QLatin1String("screensaver")) {
            QCOMPARE(xml.attributes().value("name").toString(), QStringLiteral("marivo"));
            continue;
        }
        if (xml.name() == QLatin1String("command"))
            QCOMPARE(xml.attributes().value("arg").toString(), QStringLiteral("--root"));
        if (xml.name() == QLatin1String("_description"))
            QVERIFY(!xml.readElementText().trimmed().isEmpty());
        else
            xml.skipCurrentElement();
    }
    // The loop stops at the end of screensaver; reading on to the end of the document lets
    // hasError report a fault after it.
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(seen, (QStringList{"screensaver", "command", "_description"}));

    const QString desktop = root + "/" + entry;
    QCOMPARE(QProcess::execute("desktop-file-validate", {desktop}), 0);
    const QList<QByteArray> lines = fileBytes(desktop).split('\n');
    // Exec must name the final place, /usr/libexec/xscreensaver/marivo when staged, without the
    // temporary folder.
    QVERIFY(lines.contains("Exec=" + QFile::encodeName(prefix + "/" + program)));
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
