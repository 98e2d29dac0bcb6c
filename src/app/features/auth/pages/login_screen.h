#pragma once

#include "core/date_time.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <optional>

class Clock;
class FormState;
class LoadingElevatedButton;
class QCheckBox;
class QLabel;
class QPushButton;
class StyledPasswordField;
class StyledTextField;

// The sign-in screen: a small card on the animated background with the user
// name, the password (prefilled when it was remembered less than fifteen
// whole days ago), the remember choice, the sign-in button, and the links to
// the service's sign-up and forgotten-password pages.
class LoginScreen : public QWidget {
    Q_OBJECT
  public:
    explicit LoginScreen(const Clock& clock, QWidget* parent = nullptr);

    // The remembered password starts the field when remembering is on and
    // the last sign-in is at most 14 whole days (24 hours each) before now.
    static bool prefillsPassword(bool rememberPassword, const std::optional<DateTime>& lastLogined,
                                 const DateTime& now);

    // What the line above the sign-in button says: why nobody is signed in,
    // or what the running sign-in waits for or ended with.
    enum class Notice {
        none,
        sessionEnded,
        autoLoginRefused,
        autoLoginUnreachable,
        credentialStoreWaiting,
        credentialStoreRefused
    };

    FormState* form() const { return _form; }
    LoadingElevatedButton* loginButton() const { return _button; }
    Notice notice() const { return _notice; }
    QLabel* noticeLabel() const { return _noticeLabel; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
    void setNotice(Notice notice);
    // Starts, or ends, the wait after which a silent credential store is named.
    void watchCredentialStore();
    void submit();
    QCoro::Task<void> _login();
    static void openSitePage(const QString& path);

    FormState* _form;
    StyledTextField* _username;
    StyledPasswordField* _password;
    QCheckBox* _remember = nullptr;
    QPushButton* _forgot;
    QPushButton* _signUp;
    QLabel* _noAccount;
    LoadingElevatedButton* _button;
    QLabel* _noticeLabel;
    Notice _notice = Notice::none;
    QTimer _storeWait;
};
