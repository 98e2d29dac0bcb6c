#pragma once

#include "app/widgets/dialog/styled_dialog.h"

// A built-in HTML text in a dialog frame: Chinese while the interface is in
// Chinese or no locale has been loaded yet, English otherwise. Links are
// shown but lead nowhere.
class LegalTextDialog : public StyledDialog {
    Q_OBJECT

  public:
    LegalTextDialog(const QString& title, const QString& chinese, const QString& english,
                    QWidget* parent = nullptr);
    // The text chosen for the locale in force now.
    static bool showsChinese();
};

class TOSDialog : public LegalTextDialog {
    Q_OBJECT

  public:
    explicit TOSDialog(QWidget* parent = nullptr);
};

class PrivacyDialog : public LegalTextDialog {
    Q_OBJECT

  public:
    explicit PrivacyDialog(QWidget* parent = nullptr);
};
