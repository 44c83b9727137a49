#ifndef COLORDIALOGANSWER_H
#define COLORDIALOGANSWER_H

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QTimer>

// Plays the user of the next colour dialogs: a colour dialog runs its own event loop inside the
// mouse press that opened it, so it is found and answered from a timer. Notes what each dialog
// was opened with, picks the given colour (if valid) and accepts or rejects.
class ColorDialogAnswer
{
public:
    explicit ColorDialogAnswer(bool accept, const QColor& pick = QColor())
    {
        QObject::connect(&poll, &QTimer::timeout, [this, accept, pick] { answer(accept, pick); });
        poll.start(10);
    }

    int opened = 0;
    QColor openedWith;
    QWidget* parent = nullptr;
    QColorDialog::ColorDialogOptions options;
    bool parentDown = false;
    QPointer<QColorDialog> dialog;

private:
    void answer(bool accept, const QColor& pick)
    {
        auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!d || d == dialog)
            return;
        ++opened;
        dialog = d;
        openedWith = d->currentColor();
        parent = d->parentWidget();
        options = d->options();
        if (auto* button = qobject_cast<QAbstractButton*>(parent))
            parentDown = button->isDown();
        if (pick.isValid())
            d->setCurrentColor(pick);
        if (accept)
            d->accept();
        else
            d->reject();
    }

    QTimer poll;
};

#endif
