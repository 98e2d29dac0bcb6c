#pragma once

#include <QWidget>

class QLabel;

// The loading card: a white spinner over the text ("loadingText" when empty).
// The static entry points show and close the host's single loading layer.
class StyledLoading : public QWidget {
    Q_OBJECT

  public:
    explicit StyledLoading(const QString& message = {}, QWidget* parent = nullptr);

    static void show(const QString& msg = {});
    // At once and painted: before work that holds the event loop.
    static void showNow(const QString& msg = {});
    static void dismiss();

    QString text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();

    QString _message;
    QLabel* _label;
};
