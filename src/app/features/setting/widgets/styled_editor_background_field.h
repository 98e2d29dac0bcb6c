#pragma once

#include <QWidget>

#include <functional>

class FormState;
class ProfileCubit;
class QLabel;
class StyledElevatedButton;
class StyledToggleField;

// The editor background of the settings: the choice between the default and
// the writer's own picture, beside it the button that imports the picture
// (only while the profile's choice is the writer's own: "change" once a
// picture is there, "import" before), and under both the note that a change
// shows fully after a restart.
class StyledEditorBackgroundField : public QWidget {
    Q_OBJECT

  public:
    struct Options {
        QString value; // "default" or "custom"
        std::function<void(int)> onChanged;
        std::function<void()> onImport;
    };

    StyledEditorBackgroundField(FormState* form, ProfileCubit& profile, Options options,
                                QWidget* parent = nullptr);

    StyledToggleField* toggle() const { return _toggle; }
    // Null while the profile's choice is the default.
    StyledElevatedButton* importButton() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void _translate();
    void _renderButton();

    ProfileCubit& _profile;
    Options _options;
    QLabel* _caption;
    StyledToggleField* _toggle;
    StyledElevatedButton* _button;
    QLabel* _note;
};
