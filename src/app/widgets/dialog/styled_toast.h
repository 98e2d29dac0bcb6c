#pragma once

#include "app/core/timing/delays.h"
#include "app/widgets/dialog/toast_type.h"

#include <QWidget>

// The card of one short message, drawn by itself so that it can fade without
// a graphics effect. The static entry points queue a message on the host.
class StyledToast : public QWidget {
    Q_OBJECT

  public:
    StyledToast(const QString& message, ToastType type, QWidget* parent = nullptr);

    static void success(const QString& message);
    static void fail(const QString& message, int visibleMs = Delays::toastVisibleMs);
    static void info(const QString& message, int visibleMs = Delays::toastVisibleMs);
    static void notify(ToastType type, const QString& message);

    const QString& message() const { return _message; }
    ToastType type() const { return _type; }
    void setOpacity(qreal opacity);
    QSize sizeHint() const override;
    // Space around the card that its shadow takes.
    static QMargins shadowMargins();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize textSize(int maxWidth) const;

    QString _message;
    ToastType _type;
    qreal _opacity = 1;
};
