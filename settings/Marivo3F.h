#ifndef MARIVO3F_H
#define MARIVO3F_H

#include <QDialog>

#include <memory>

class CRunFlag;
class QColor;
class QtSea;

// The settings dialog: a live preview of the scene with an about panel over it and one control
// per setting below. Every change of the scene goes straight into the preview; the full-screen
// saver's settings (its screens, what it does on battery) leave the preview alone. OK saves the
// preview's state and the saver's settings to the settings file, Cancel drops them. The dialog's
// run flag is true while the dialog exists.
class Marivo3F : public QDialog
{
    Q_OBJECT

public:
    explicit Marivo3F(QWidget* parent = nullptr);
    ~Marivo3F() override;

private slots:
    void slotCancel();
    void slotCheckBoxBalloon(const int& _iState);
    void slotCheckBoxBalloonTexture(const int& _iState);
    void slotCheckBoxRain(const int& _iState);
    void slotCheckBoxSeaFlow(const int& _iState);
    void slotCheckBoxSeaFog(const int& _iState);
    void slotCheckBoxSeaTextured(const int& _iState);
    void slotCheckBoxSeaWired(const int& _iState);
    void slotCheckBoxSound(const int& _iState);
    void slotCheckBoxTornado(const int& _iState);
    void slotColorButtonBalloon(const QColor& _cColor);
    void slotColorButtonRain(const QColor& _cColor);
    void slotColorButtonSea(const QColor& _cColor);
    void slotColorButtonTornado(const QColor& _cColor);
    void slotOk();
    void slotSliderRain(const int& _iValue);
    void slotSliderSea(const int& _iValue);
    void slotSliderTornado(const int& _iValue);

private:
    QtSea* preview = nullptr;
    // The dialog's run flag, up from right after the preview exists until this dialog's destructor
    // has run, while the preview still lives (the base class destroys it afterwards).
    std::unique_ptr<CRunFlag> runFlagHolder;
};

#endif
