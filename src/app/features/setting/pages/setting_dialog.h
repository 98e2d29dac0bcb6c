#pragma once

#include "app/features/setting/setting_changes.h"
#include "app/widgets/dialog/styled_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class DialogLayer;
class FormState;
class LoadingElevatedButton;
class QLabel;
class SettingEntry;
class SideTabView;
class StyledEditorBackgroundField;
class StyledSwitchField;
class StyledTextField;
class StyledFontFamilyField;
class StyledToggleField;

// The settings window: the tabs Editor, System, Account and About along its
// left edge over one form. It reads the profile once when it opens; each
// change is stored at once (the editor preferences also sent to the
// account), the open page is reloaded with it, and "updateSuccess" shows.
// The snapshot interval counts only when Enter is pressed in its field. It
// opens with the keyboard on the chosen tab: no key changes a setting before
// the writer has gone to it.
//
//     StyledDialog::dismiss();
//     showSettingDialog();   // the panel's "setting" entry, Ctrl+Alt+K
class SettingDialog : public StyledDialog {
    Q_OBJECT

  public:
    explicit SettingDialog(QWidget* parent = nullptr);
    ~SettingDialog() override;

    FormState* form() const { return _form; }
    SideTabView* tabs() const { return _tabs; }
    StyledFontFamilyField* fontFamilyField() const { return _fontFamily; }
    StyledToggleField* fontSizeField() const { return _fontSize; }
    StyledToggleField* editorWidthField() const { return _editorWidth; }
    StyledEditorBackgroundField* backgroundField() const { return _background; }
    StyledSwitchField* autoIndentField() const { return _autoIndent; }
    StyledTextField* snapshotIntervalField() const { return _snapshotInterval; }
    StyledSwitchField* followSystemThemeField() const { return _followSystem; }
    StyledSwitchField* languageField() const { return _language; }
    LoadingElevatedButton* logoutButton() const { return _logout; }

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* _editorTab(const DesktopSetting& setting, bool hasSetting);
    QWidget* _systemTab(const Profile& profile);
    QWidget* _accountTab();
    QWidget* _aboutTab();
    void _submitSnapshotInterval();
    void _showMinutesUnit();
    // Signs out; while the store lacks some of the open page's text, only
    // once the writer agreed to lose it.
    QCoro::Task<void> _signOut(bool lossAgreed = false);
    QCoro::Task<void> _importBackground();
    void _translate();

    std::unique_ptr<SettingChanges> _changes;
    FormState* _form;
    SideTabView* _tabs;
    StyledFontFamilyField* _fontFamily = nullptr;
    StyledToggleField* _fontSize = nullptr;
    StyledToggleField* _editorWidth = nullptr;
    StyledEditorBackgroundField* _background = nullptr;
    StyledSwitchField* _autoIndent = nullptr;
    StyledTextField* _snapshotInterval = nullptr;
    StyledSwitchField* _followSystem = nullptr;
    StyledSwitchField* _language = nullptr;
    LoadingElevatedButton* _logout = nullptr;
    SettingEntry* _privacy = nullptr;
    SettingEntry* _terms = nullptr;
};

// Opens a new settings window above every open layer (its callers close the
// topmost one first); nullptr without a dialog host or a profile.
DialogLayer* showSettingDialog();
