#pragma once

#include "app/core/timing/delays.h"
#include "app/widgets/dialog/toast_type.h"

#include <QPointer>
#include <QQueue>
#include <QVariantAnimation>
#include <QWidget>

#include "app/widgets/dialog/styled_toast.h"

// The topmost layer: one toast at a time from a first-in, first-out queue, at
// the top centre. It lets every pointer event through to what lies beneath.
class ToastLayer : public QWidget {
    Q_OBJECT

  public:
    explicit ToastLayer(QWidget* window);

    // Shows the message for `visibleMs` of the delay table (scaled).
    void enqueue(const QString& message, ToastType type, int visibleMs = Delays::toastVisibleMs);
    StyledToast* current() const { return _current; }
    qsizetype waiting() const { return _queue.size(); }

  signals:
    void shown(const QString& message, ToastType type);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showNext();
    void fadeOut();
    void place();

    struct Entry {
        QString message;
        ToastType type;
        int visibleMs;
    };
    QQueue<Entry> _queue;
    QPointer<StyledToast> _current;
    QVariantAnimation _fade;
    bool _busy = false;
};
