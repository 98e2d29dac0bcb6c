#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The loading card for work that the writer waits for: it shows once the
// work has lasted Delays::longWorkMs, so that quick work shows nothing, and
// closes when this object goes. Its text may change meanwhile (a count).
// The card takes no keys: typing goes on beneath it.
class DelayedLoading : public QObject {
  public:
    // An empty text shows the card's own ("loadingText").
    explicit DelayedLoading(QString message = {});
    ~DelayedLoading() override;
    DelayedLoading(const DelayedLoading&) = delete;
    DelayedLoading& operator=(const DelayedLoading&) = delete;

    void setMessage(const QString& message);
    // For work about to hold the event loop, when no timer could fire in
    // time: the card shows at once.
    void showNow();
    bool isShown() const { return _shown; }

  private:
    void _show();

    QTimer _timer;
    QString _message;
    bool _shown = false;
};
