// Reads random and mutated settings files with the program's reader and, in a child process of
// its own with limits on time and memory, with QSettings, the library every earlier copy of the
// program read them with; writes random settings into each and reads them back.
//   ini_differential [--seconds N] [--seed S] [--samples DIR]
// Prints what it saw. Fails (exit 1) on a fault of the program's: a read slower than a second, a
// written value that does not read back, or more memory than a settings file can explain. The
// reader is expected to refuse forms QSettings rebuilds (every "@" form but a colour, values
// behind a byte-order mark); where both read a value they must agree, and the first files where
// they do not are kept in DIR for a look.
#include "render/settingsfile/CIniFile.h"
#include "render/settingsfile/CSettingsFile.h"
#include "render/settingsfile/CSettingsTable.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Main seeds this once from --seed, and the files and settings are all drawn from it. No result of
// either reader steers a draw, so adding or removing a draw changes every later file that a given
// seed yields.
QRandomGenerator rng;

// Gives 0 to n - 1. The cast selects the unsigned overload of bounded, and n must be positive for
// the result to be a usable index.
int below(int n)
{
    return int(rng.bounded(quint32(n)));
}

// The list must not be empty, and it must outlive the reference returned, which points into it.
template <typename T> const T& pick(const QVector<T>& from)
{
    return from.at(below(from.size()));
}

// Takes the program's own encoder, so that generated files also hold colours in the form the
// program writes.
QByteArray colourText(const QColor& colour)
{
    return CIniFile::encoded(colour);
}

// A line a settings file may hold, hand-edited or written.
QByteArray randomLine()
{
    // One plain header among near misses: other case, blanks inside, no closing bracket, text
    // after it.
    static const QVector<QByteArray> sections = {
        "[General]", "[general]", "[ General ]", "[Other]",    "[%General]", "[General",
        "[",         "[]",        "[/]",         "[General]x", "[Gen;eral]"};
    // Mostly SeaWave spelt with blanks, quotes, slashes, other case or a percent escape (%57 is
    // W), where two readers may disagree on whether it is the same key.
    static const QVector<QByteArray> foreignKeys = {
        "Deep",     "Sea%57ave", "SeaWave ",    " Rain",   "Sea\\Wave",
        "/SeaWave", "a/b",       "\"SeaWave\"", "SEAWAVE", "Keep"};
    // The quoted byte-order mark is split into two literals because \xbf would otherwise take the
    // 5 after it as one more hex digit. The entry with \xe9 is not valid UTF-8, while the one with
    // \xc3\xa9 is; "a\\\nb" puts a real line break behind a backslash.
    static const QVector<QByteArray> values = {"true",
                                               "false",
                                               "0",
                                               "1",
                                               "",
                                               " ",
                                               "yes",
                                               "10",
                                               "-7",
                                               "99999999999999999999",
                                               "1.5",
                                               "0x10",
                                               "#00ff00",
                                               "#0f0",
                                               "red",
                                               "SkyBlue",
                                               "notacolour",
                                               "\"quoted, text\"",
                                               "a, b",
                                               "a,b,",
                                               ",",
                                               "\\\"",
                                               "\\x41\\x42",
                                               "\\101",
                                               "@@at",
                                               "@Invalid()",
                                               "@String(x)",
                                               "@ByteArray(abc)",
                                               "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)",
                                               "@Rect(1 2 3 4)",
                                               "\xef\xbb\xbf@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)",
                                               "\"\xef\xbb\xbf"
                                               "5\"",
                                               "x;comment",
                                               "\"a;b\"",
                                               "run",
                                               "still",
                                               "black",
                                               "DP-1, HDMI-2",
                                               "caf\xc3\xa9",
                                               "gr\xe9y",
                                               "a\\\nb",
                                               "\"open",
                                               "tab\there",
                                               "trailing   "};
    // Of 20 draws, one gives a section header, one a comment and one an empty line; the other 17
    // give key=value.
    const int kind = below(20);
    if (kind == 0)
        return pick(sections);
    if (kind == 1)
        return ";" + pick(values);
    if (kind == 2)
        return QByteArray();
    QByteArray key;
    // One key in four is foreign; the rest come from the table, so most lines touch a setting that
    // is compared later.
    if (below(4) == 0) {
        key = pick(foreignKeys);
    } else {
        const CSetting& setting = pick(CSettingsTable::all());
        key = setting.key.toLatin1();
    }
    QByteArray value = pick(values);
    // A third of the values become a random opaque colour: fromRgb ignores the top byte of the 32
    // bits drawn.
    if (below(3) == 0)
        value = colourText(QColor::fromRgb(rng.generate()));
    const QByteArray spaces[] = {"", " ", "\t"};
    return key + spaces[below(3)] + '=' + spaces[below(3)] + value;
}

QByteArray randomFile()
{
    // Drawn anew for each line, so one file can mix line endings.
    static const QVector<QByteArray> ends = {"\n", "\r\n", "\r", "\n\n"};
    QByteArray file = below(8) == 0 ? QByteArray("\xef\xbb\xbf") : QByteArray();
    // 0 to 29 lines, so a file can be empty or hold nothing but the byte-order mark.
    const int lines = below(30);
    for (int i = 0; i < lines; ++i)
        file += randomLine() + pick(ends);
    return file;
}

// Now and then a file of up to a megabyte or a little more: one line again and again.
QByteArray largeFile()
{
    const QByteArray line = below(2) == 0 ? QByteArray("[\n") : randomLine() + '\n';
    // The target length is drawn below 1,126,400 bytes and divided by the line's length. With the
    // two-byte "[\n" that is at most 563,199 repeats, or 1,126,398 bytes, a little over 1 MiB; a
    // draw smaller than the line gives an empty file.
    return line.repeated(int(rng.bounded(quint32(1100 * 1024))) / std::max(1, int(line.size())));
}

// Works on its own copy and makes one to eight changes, each at a fresh position in the file as
// the earlier changes left it.
QByteArray mutated(QByteArray file)
{
    const int changes = 1 + below(8);
    for (int i = 0; i < changes; ++i) {
        // An empty file has no position to draw, so 0 stands in; the two inserting cases can then
        // make it grow again.
        const int at = file.isEmpty() ? 0 : below(file.size());
        switch (below(4)) {
        case 0:
            if (!file.isEmpty())
                file[at] = char(rng.generate());
            break;
        case 1:
            file.insert(at, char(rng.generate()));
            break;
        case 2:
            // Takes out one to four bytes; near the end, remove stops at the last byte.
            file.remove(at, 1 + below(4));
            break;
        default:
            // Usually lands inside a line, which it cuts in two: the first half runs into the new
            // line and the second half starts a line of its own.
            file.insert(at, randomLine() + '\n');
        }
    }
    return file;
}

// Each setting as text, one a line, in the table's order.
QByteArray asText(const QVariantMap& values)
{
    QByteArray text;
    for (const CSetting& setting : CSettingsTable::all()) {
        // A setting missing from the map gives an invalid variant and so an empty line, which
        // keeps line i tied to setting i of the table.
        const QVariant value = values.value(setting.key);
        QByteArray line;
        if (value.userType() == QMetaType::QColor)
            line = value.value<QColor>().isValid() ? value.value<QColor>().name().toLatin1()
                                                   : "invalid";
        else if (value.userType() == QMetaType::QStringList)
            line = value.toStringList().join(QLatin1Char('|')).toUtf8();
        else
            line = value.toString().toUtf8();
        // Percent-encoding keeps a line break inside a value from looking like the end of its
        // line: "a", a break and "b" become a%0Ab. Callers can therefore split on line breaks and
        // decode each piece.
        text += line.toPercentEncoding() + '\n';
    }
    return text;
}

// What QSettings reads, as the program's settings, from a child process that may crash, stall
// or grow: an empty result then, and why in reason.
QByteArray readByQSettings(const QString& path, QByteArray& reason)
{
    int out[2];
    if (pipe(out) != 0) {
        reason = "no pipe";
        return QByteArray();
    }
    const pid_t child = fork();
    if (child == 0) {
        ::close(out[0]);
        // What a failing QSettings prints is counted, not shown.
        if (std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(4);
        // Caps the child's address space at 1 GiB. The limit is set after the fork, so it does not
        // bind the parent.
        const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_AS, &memory);
        // The alarm's signal ends the child after ten seconds, which the parent recognises as a
        // stall.
        alarm(10);
        const QSettings s(path, QSettings::IniFormat);
        QVariantMap values;
        // Each raw value goes through the setting's own fromFile, so the comparison is between
        // settings as the program would hold them, not between raw texts.
        for (const CSetting& setting : CSettingsTable::all())
            values.insert(setting.key, setting.fromFile(s.value(setting.key)));
        const QByteArray text = asText(values);
        // Text larger than the pipe's buffer makes this wait until the parent has read some of it;
        // a short write counts as failure.
        const bool written = ::write(out[1], text.constData(), size_t(text.size())) == text.size();
        // _exit runs no destructors and flushes no stdio buffers, so the child neither has
        // QSettings sync to the file nor prints again what the parent had buffered.
        _exit(written ? 0 : 3);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    ssize_t n;
    // Reads until the child's end of the pipe closes, which works only because the parent has
    // closed its own copy of the writing end. It must come before waitpid: a child blocked on a
    // full pipe could not exit.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, int(n));
    ::close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        reason = WTERMSIG(status) == SIGALRM ? "stalled" : "crashed";
    else if (WEXITSTATUS(status) != 0)
        reason = "ran out of memory";
    // Drops partial text from a child that failed, so it is never compared as if it were a full
    // result.
    return reason.isEmpty() ? text : QByteArray();
}

QVariantMap randomValues()
{
    QVariantMap values;
    for (const CSetting& setting : CSettingsTable::all()) {
        // Leaves out about half the settings, so that writes of a few keys into an existing file
        // are tried too.
        if (below(2) == 0)
            continue;
        switch (setting.kind) {
        case CSetting::Bool:
            values.insert(setting.key, below(2) == 0);
            break;
        case CSetting::Count:
            // Any int, negative ones included; main passes it through fromFile before comparing.
            values.insert(setting.key, int(rng.generate()));
            break;
        case CSetting::Colour:
            values.insert(setting.key, QColor::fromRgb(rng.generate()));
            break;
        case CSetting::Names: {
            QStringList names;
            // Names with characters that mean something in a settings file: comma, leading @,
            // outer blanks, quotes, semicolon, equals sign and backslash.
            static const QVector<QString> some = {"DP-1",      "HDMI, 2", "@x",  " pad ", "\"q\"",
                                                  "caf\u00e9", "a;b",     "x=y", "\\"};
            // Zero to three names, so the list can be empty or repeat a name.
            for (int i = below(4); i > 0; --i)
                names << pick(some);
            values.insert(setting.key, names);
            break;
        }
        case CSetting::Choice:
            values.insert(setting.key, setting.choices.at(below(setting.choices.size())));
            break;
        }
    }
    return values;
}

// Where the two readers part by design: a file over 1 MiB is missing to the reader; a byte-order
// mark at the start of the file is skipped by the reader, taken as part of the first line by Qt
// 5's QSettings and, with a blank after it, by Qt 6's; Qt 5's QSettings reads bytes as Latin-1
// where the reader (like Qt 6's) reads UTF-8, takes a vertical tab or a form feed for no blank,
// and a byte-order mark before a key for part of the key.
bool isKnownDifference(const QByteArray& file, const QString& mine, const QString& its)
{
    if (file.size() > CIniFile::maxSize || file.startsWith("\xef\xbb\xbf"))
        return true;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // The first test recognises UTF-8 bytes taken for Latin-1: the reader's "é" is the bytes c3
    // a9, which Qt 5's QSettings returns as the two characters "Ã©". The other tests look at the
    // whole file, not at the setting that differs.
    return QString::fromLatin1(mine.toUtf8()) == its || file.contains('\v') ||
           file.contains('\f') || file.contains("\xef\xbb\xbf");
#else
    Q_UNUSED(mine);
    Q_UNUSED(its);
    return false;
#endif
}

// The high-water mark of this process alone: the QSettings children are not in it, and as it never
// falls, one look at the end covers the whole run. Linux gives it in KiB.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after the first occurrence of name, or otherwise when the name is
    // absent or comes last.
    const auto option = [&](const char* name, const QString& otherwise) {
        const int at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : otherwise;
    };
    const int seconds = option("--seconds", "60").toInt();
    // Without --seed a random one is taken; it is printed at the end so that the run can be
    // repeated.
    const quint32 seed =
        option("--seed", QString::number(QRandomGenerator::global()->generate())).toUInt();
    const QString samples = option("--samples", QString());
    rng.seed(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Marivo.ini"));
    // Silences Qt's messages for the whole process, and for the forked children, which inherit the
    // handler.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    // Each file adds one to exactly one of agreed, differed, refused, knownDifferences and
    // qsettingsFell; the last three counters belong to the write that follows.
    long files = 0, agreed = 0, differed = 0, refused = 0, knownDifferences = 0, qsettingsFell = 0,
         writeFaults = 0, writesRefused = 0, qsettingsWriteDiffers = 0;
    qint64 slowestUs = 0;
    QByteArray previous = randomFile();
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < qint64(seconds) * 1000) {
        // About one file in a thousand is large; the rest are half mutations of the previous file
        // and half new. A mutated file becomes the next previous, so changes pile up over several
        // rounds.
        const QByteArray file = below(1000) == 0 ? largeFile()
                                : below(2) == 0  ? mutated(previous)
                                                 : randomFile();
        // Files of 64 KiB and more are not carried on, or the rounds after a large one would keep
        // mutating it.
        previous = file.size() < 64 * 1024 ? file : randomFile();
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            return 2;
        // Closing flushes the buffered bytes, so both readers find the complete file.
        out.close();
        ++files;

        QElapsedTimer clock;
        clock.start();
        const QByteArray ours = asText(CSettingsFile(path).read());
        // The time includes turning the settings into text, not just the read.
        slowestUs = std::max(slowestUs, clock.nsecsElapsed() / 1000);
        QByteArray reason;
        const QByteArray theirs = readByQSettings(path, reason);
        if (!reason.isEmpty()) {
            ++qsettingsFell;
        } else {
            const QList<QByteArray> a = ours.split('\n'), b = theirs.split('\n');
            const CIniFile view = CIniFile::fromBytes(file);
            bool same = true, fewer = false, known = false;
            for (int i = 0; i < CSettingsTable::all().size(); ++i) {
                const QString key = CSettingsTable::all().at(i).key;
                const QString mine = QString::fromUtf8(QByteArray::fromPercentEncoding(a.value(i)));
                const QString its = QString::fromUtf8(QByteArray::fromPercentEncoding(b.value(i)));
                if (mine == its)
                    continue;
                // The key is there but the reader gives it no valid value: a refusal. This is
                // tested first, so a refused form is not put down to a known difference.
                if (view.has(key) && !view.value(key).isValid())
                    fewer = true;
                else if (isKnownDifference(file, mine, its))
                    known = true;
                else
                    same = false;
            }
            // The gravest finding decides for the whole file: one unexplained difference outweighs
            // everything, then a known one, then a refusal.
            if (!same)
                ++differed;
            else if (known)
                ++knownDifferences;
            else
                fewer ? ++refused : ++agreed;
            // differed has already been raised, so the samples are numbered 1 to 20.
            if (!same && !samples.isEmpty() && differed <= 20) {
                QDir().mkpath(samples);
                QFile kept(samples + QStringLiteral("/differs-%1.ini").arg(differed));
                if (kept.open(QIODevice::WriteOnly))
                    kept.write(file);
                QFile both(samples + QStringLiteral("/differs-%1.txt").arg(differed));
                if (both.open(QIODevice::WriteOnly))
                    both.write("reader:\n" + ours + "QSettings:\n" + theirs);
            }
        }

        // The values go into the file just read, so writing is tried on damaged and odd contents
        // too.
        const QVariantMap written = randomValues();
        const QVariantMap before = CSettingsFile(path).read();
        if (!CSettingsFile(path).write(written)) {
            ++writesRefused;
            // A refused write must leave the settings reading as before; anything else counts as a
            // fault.
            if (asText(CSettingsFile(path).read()) != asText(before))
                ++writeFaults;
            continue;
        }
        const QVariantMap back = CSettingsFile(path).read();
        // Starting from what was read back makes settings that were not written match by
        // themselves, so only the written keys are checked.
        QVariantMap expected = back;
        for (auto value = written.constBegin(); value != written.constEnd(); ++value)
            expected[value.key()] = CSettingsTable::find(value.key())->fromFile(*value);
        if (asText(back) != asText(expected)) {
            ++writeFaults;
            if (!samples.isEmpty() && writeFaults <= 20) {
                QDir().mkpath(samples);
                // Keeps the file as it was before the write; the .txt beside it shows the file
                // afterwards.
                QFile kept(samples + QStringLiteral("/write-%1.ini").arg(writeFaults));
                if (kept.open(QIODevice::WriteOnly))
                    kept.write(file);
                QFile after(samples + QStringLiteral("/write-%1.txt").arg(writeFaults));
                QFile now(path);
                if (after.open(QIODevice::WriteOnly) && now.open(QIODevice::ReadOnly))
                    after.write("written:\n" + QStringList(written.keys()).join(' ').toUtf8() +
                                "\nwanted:\n" + asText(expected) + "read:\n" + asText(back) +
                                "file:\n" + now.readAll());
            }
        }
        // What the program wrote, earlier copies read as well.
        QByteArray why;
        QFile writtenFile(path);
        const QByteArray nowBytes =
            writtenFile.open(QIODevice::ReadOnly) ? writtenFile.readAll() : QByteArray();
        const QList<QByteArray> theirsBack = readByQSettings(path, why).split('\n');
        const QList<QByteArray> oursBack = asText(back).split('\n');
        // Does not run when the QSettings child failed, as its empty result would differ from
        // nearly everything.
        for (int i = 0; why.isEmpty() && i < CSettingsTable::all().size(); ++i) {
            const QString mine =
                QString::fromUtf8(QByteArray::fromPercentEncoding(oursBack.value(i)));
            const QString its =
                QString::fromUtf8(QByteArray::fromPercentEncoding(theirsBack.value(i)));
            // Only keys just written count, and the known differences are judged by the file's new
            // bytes, not by those generated at first.
            if (written.contains(CSettingsTable::all().at(i).key) && mine != its &&
                !isKnownDifference(nowBytes, mine, its)) {
                // With a samples folder the count rises in this condition, without one in the
                // branch below, so a file counts once either way; beyond 20 it is counted but not
                // kept.
                if (!samples.isEmpty() && ++qsettingsWriteDiffers <= 20) {
                    QDir().mkpath(samples);
                    QFile kept(samples +
                               QStringLiteral("/written-%1.ini").arg(qsettingsWriteDiffers));
                    QFile now(path);
                    if (kept.open(QIODevice::WriteOnly) && now.open(QIODevice::ReadOnly))
                        kept.write(CSettingsTable::all().at(i).key.toUtf8() + " reader " +
                                   mine.toUtf8() + " QSettings " + its.toUtf8() + "\n" +
                                   now.readAll());
                } else if (samples.isEmpty()) {
                    ++qsettingsWriteDiffers;
                }
                // The first differing setting is enough, so the count is of files, not of
                // settings.
                break;
            }
        }
    }
    // The lower bound of 1 ms avoids dividing by zero when --seconds is 0 or not a number.
    const double perSecond = files * 1000.0 / std::max<qint64>(1, total.elapsed());
    std::printf("seed %u: %ld files in %d s (%.0f a second)\n", seed, files, seconds, perSecond);
    std::printf("read by both alike: %ld; by QSettings only (forms the reader refuses): %ld; "
                "differently: %ld\n",
                agreed, refused, differed);
    std::printf("QSettings crashed, stalled or ran out of memory: %ld\n", qsettingsFell);
    std::printf("by design apart (over 1 MiB, a byte-order mark first; with Qt 5's QSettings: "
                "Latin-1 for UTF-8, vertical tabs): %ld\n",
                knownDifferences);
    std::printf("writes left undone (the file's meaning would change): %ld; written values that "
                "did not read back: %ld; that QSettings reads otherwise after a write: %ld\n",
                writesRefused, writeFaults, qsettingsWriteDiffers);
    std::printf("slowest read: %lld us; peak memory: %ld KiB\n", slowestUs, peakKiB());
    // Over one second for a read, any write fault or a peak above 512 MiB fails the run.
    // Differences from QSettings are only reported, whether found before or after a write.
    const bool fault = slowestUs > 1000000 || writeFaults > 0 || peakKiB() > 512 * 1024;
    return fault ? 1 : 0;
}
