#pragma once

#include <QWidget>

class AnimatedSwitch;
class DialogLayer;
class QLabel;
class SettingEntry;

// The narrow panel that the writing screen slides in from the window's right
// edge: the signed-in user's name, the entries that open the settings
// window, the feedback page and the release notes, the light/dark switch,
// and the product's name and version at the foot.
class SettingPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr int panelWidth = 260;

    explicit SettingPanel(QWidget* parent = nullptr);

    SettingEntry* settingEntry() const { return _setting; }
    SettingEntry* feedbackEntry() const { return _feedback; }
    SettingEntry* releaseNotesEntry() const { return _releaseNotes; }
    AnimatedSwitch* themeSwitch() const { return _themeSwitch; }

    // As high as the window allows.
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void _translate();
    void _paintFooter();

    QLabel* _name;
    SettingEntry* _setting;
    SettingEntry* _feedback;
    SettingEntry* _releaseNotes;
    QLabel* _themeCaption;
    AnimatedSwitch* _themeSwitch;
};

// Slides a new panel in from the right edge above every open layer; nullptr
// without a dialog host.
DialogLayer* showSettingPanel();
