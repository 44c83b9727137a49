#ifndef WARNINGRECORDER_H
#define WARNINGRECORDER_H

#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

// Collects the warnings (and worse) that Qt or the program issue while it lives, passing each
// on to the handler that was there before. With a pattern, only messages that match count (the
// media framework's complaint about a missing sound server is no fault of a GL test, say).
class WarningRecorder
{
public:
    explicit WarningRecorder(const QRegularExpression& only = QRegularExpression());
    ~WarningRecorder();
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    QStringList messages() const;
    void clear();

private:
    QtMessageHandler previous = nullptr;
};

#endif
