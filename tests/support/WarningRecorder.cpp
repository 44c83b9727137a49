/*
 * Puts a message handler in front of the current one, which keeps the text of matching warnings
 * and hands every message on. The list and pattern are shared by the whole process, and a new
 * recorder empties the list.
 */
#include "tests/support/WarningRecorder.h"

namespace {

// Qt's message handler is a plain function: the recorder in charge lives here.
QtMessageHandler passOn = nullptr;
QRegularExpression pattern;
QStringList recorded;

void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg &&
        (pattern.pattern().isEmpty() || text.contains(pattern)))
        recorded << text;
    if (passOn)
        passOn(type, context, text);
}

} // namespace

WarningRecorder::WarningRecorder(const QRegularExpression& only)
{
    recorded.clear();
    pattern = only;
    previous = qInstallMessageHandler(record);
    passOn = previous;
}

WarningRecorder::~WarningRecorder()
{
    // The old handler is back in charge before the state record() uses is reset.
    qInstallMessageHandler(previous);
    passOn = nullptr;
    pattern = QRegularExpression();
}

QStringList WarningRecorder::messages() const
{
    return recorded;
}

void WarningRecorder::clear()
{
    recorded.clear();
}
