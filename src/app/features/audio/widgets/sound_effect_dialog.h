#pragma once

#include <QWidget>

class AudioCubit;
class DialogLayer;
class FormState;
class QLabel;
class StoragePermission;
class StyledSwitchField;
class WhiteNoiseField;

// The ambience dialog: the switch of the typing sounds, a note on the volume
// and the white noise. Everything it sets lives on in the app-wide ambience
// when it closes: a recording plays on while the writer writes.
class SoundEffectDialog : public QWidget {
    Q_OBJECT

  public:
    SoundEffectDialog(AudioCubit& audio, StoragePermission& permission, QWidget* parent = nullptr);

    StyledSwitchField* soundEffectField() const { return _soundEffect; }
    WhiteNoiseField* whiteNoiseField() const { return _whiteNoise; }

    // Opens the dialog over a black shade at 87 % on the app-wide ambience;
    // nullptr without a dialog host. The writing screen and the zen panel
    // both open it through this.
    static DialogLayer* open();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    FormState* _form;
    StyledSwitchField* _soundEffect;
    QLabel* _help;
    WhiteNoiseField* _whiteNoise;
};
