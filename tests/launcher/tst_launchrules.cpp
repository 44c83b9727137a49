/*
 * Checks four LaunchRules functions that take a command line apart, list where the program may
 * lie, build the command line to start it with, and tell whether a user opened it. Each slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once per row. QFETCH
 * finds a column by its name and type, so both must match in the two slots. The rows hold QString
 * while the functions work on wide strings, so the slots convert on the way in and out.
 */
#include "launcher/LaunchRules.h"

#include <QtTest>

// The Windows launcher's rules, on the strings Windows hands it; the launcher itself runs under
// Wine in the installer's test.
class TestLaunchRules : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void candidates_data();
    void candidates();
    void commandLine_data();
    void commandLine();
    void openedByUser_data();
    void openedByUser();
};

void TestLaunchRules::arguments_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("saver") << R"(C:\Windows\system32\Marivo.scr /s)"
                           << "/s";
    QTest::newRow("quoted, preview") << R"("C:\Windows\system32\Marivo.scr" /p 65814)"
                                     << "/p 65814";
    QTest::newRow("quoted, settings with parent") << R"("C:\Windows\System32\MARIVO.SCR" /c:3412)"
                                                  << "/c:3412";
    // The closing quote ends the name, not the first blank. All three blanks after it are dropped,
    // and the capital S comes through unchanged.
    QTest::newRow("blanks in the quoted name") << R"("C:\Program Files\x y\Marivo.scr"   /S)"
                                               << "/S";
    QTest::newRow("tab between") << "Marivo.scr\t/s"
                                 << "/s";
    QTest::newRow("no arguments") << R"("C:\Windows\system32\Marivo.scr")"
                                  << "";
    QTest::newRow("no arguments, unquoted") << "Marivo.scr"
                                            << "";
    QTest::newRow("trailing blanks") << "Marivo.scr   "
                                     << "";
    // Without a closing quote the name runs to the end of the line, so the /s is part of it and no
    // arguments remain.
    QTest::newRow("unclosed quote") << R"("C:\Windows\Marivo.scr /s)"
                                    << "";
    // Quotes matter only in the program name; those in the arguments must survive, or "a b" would
    // fall apart into two.
    QTest::newRow("quoted arguments kept as they are") << R"(Marivo.scr /p "12" "a b")"
                                                       << R"(/p "12" "a b")";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLaunchRules::arguments()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, arguments);
    QCOMPARE(
        QString::fromStdWString(LaunchRules::argumentsAfterProgramName(commandLine.toStdWString())),
        arguments);
}

void TestLaunchRules::candidates_data()
{
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("launcherFolder");
    QTest::addColumn<QStringList>("candidates");
    // The folder's own backslash is used for the join, not doubled; the next row has none and gets
    // one added.
    QTest::newRow("registered with a backslash")
        << R"(C:\Program Files\Marivo\)"
        << R"(C:\Windows\system32)"
        << QStringList{R"(C:\Program Files\Marivo\Marivo.scr)",
                       R"(C:\Windows\system32\Marivo.scr)"};
    QTest::newRow("registered without")
        << R"(D:\Apps\Marivo)"
        << R"(C:\Windows\system32)"
        << QStringList{R"(D:\Apps\Marivo\Marivo.scr)", R"(C:\Windows\system32\Marivo.scr)"};
    // An empty folder adds no candidate, rather than a bare \Marivo.scr.
    QTest::newRow("nothing registered") << ""
                                        << R"(C:\Tools)" << QStringList{R"(C:\Tools\Marivo.scr)"};
    QTest::newRow("nothing known") << ""
                                   << "" << QStringList{};
}

void TestLaunchRules::candidates()
{
    QFETCH(QString, registered);
    QFETCH(QString, launcherFolder);
    QFETCH(QStringList, candidates);
    QStringList got;
    for (const std::wstring& c :
         LaunchRules::programCandidates(registered.toStdWString(), launcherFolder.toStdWString()))
        got << QString::fromStdWString(c);
    // The order counts too: the registered folder comes before the launcher's own.
    QCOMPARE(got, candidates);
}

void TestLaunchRules::commandLine_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("commandLine");
    // The path holds a blank, so it needs the quotes: unquoted, the name would end at C:\Program
    // and the rest would read as arguments.
    QTest::newRow("saver") << "/s"
                           << R"("C:\Program Files\Marivo\Marivo.scr" /s)";
    QTest::newRow("preview") << "/p 65814"
                             << R"("C:\Program Files\Marivo\Marivo.scr" /p 65814)";
    // Nothing may follow the closing quote here. Reading back drops trailing blanks, so only the
    // exact comparison would notice one.
    QTest::newRow("settings") << ""
                              << R"("C:\Program Files\Marivo\Marivo.scr")";
}

// What the launcher hands on reads back, by Windows' own rule, as the same arguments.
void TestLaunchRules::commandLine()
{
    QFETCH(QString, arguments);
    QFETCH(QString, commandLine);
    const std::wstring line = LaunchRules::programCommandLine(
        LR"(C:\Program Files\Marivo\Marivo.scr)", arguments.toStdWString());
    QCOMPARE(QString::fromStdWString(line), commandLine);
    QCOMPARE(QString::fromStdWString(LaunchRules::argumentsAfterProgramName(line)), arguments);
}

void TestLaunchRules::openedByUser_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("byUser");
    QTest::newRow("saver") << "/s" << false;
    QTest::newRow("saver, upper case") << "/S" << false;
    QTest::newRow("preview") << "/p 65814" << false;
    // A tab ends the switch as a blank does.
    QTest::newRow("preview, upper case") << "/P\t65814" << false;
    QTest::newRow("settings") << "/c" << true;
    QTest::newRow("settings with parent") << "/c:3412" << true;
    QTest::newRow("none") << "" << true;
    // Whatever is neither /s nor /p counts as opened by the user, even a switch nobody knows.
    QTest::newRow("unknown") << "/x" << true;
}

void TestLaunchRules::openedByUser()
{
    QFETCH(QString, arguments);
    QFETCH(bool, byUser);
    QCOMPARE(LaunchRules::openedByUser(arguments.toStdWString()), byUser);
}

// The rules are plain string functions, so no application object is made.
QTEST_APPLESS_MAIN(TestLaunchRules)
#include "tst_launchrules.moc"
