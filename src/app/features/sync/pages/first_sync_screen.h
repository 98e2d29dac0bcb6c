#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class LoadingElevatedButton;
class QLabel;
class QPushButton;
class SyncCubit;

// The screen of "/first-sync": a signed-in user whose account has never been
// downloaded on this machine starts the first sync here, or signs out. The
// screen is busy from a start until an error or until it leaves for
// "/writing"; while busy neither button does anything.
class FirstSyncScreen : public QWidget {
    Q_OBJECT
  public:
    explicit FirstSyncScreen(SyncCubit& sync, QWidget* parent = nullptr);

    LoadingElevatedButton* startButton() const { return _start; }
    QPushButton* logoutButton() const { return _logout; }
    bool isBusy() const { return _busy; }

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void retranslate();
    void _startPressed();
    QCoro::Task<void> _logoutPressed();
    QCoro::Task<void> _finish();

    SyncCubit& _sync;
    bool _busy = false;
    bool _focusGiven = false;
    bool _finishing = false;
    QLabel* _welcome;
    QLabel* _username;
    QLabel* _required;
    QLabel* _onDemand;
    LoadingElevatedButton* _start;
    QPushButton* _logout;
};
