#pragma once

#include <QWidget>

// A heading in bold with a highlighter band of the accent under the lower
// quarter of its text.
class DialogTitle : public QWidget {
    Q_OBJECT

  public:
    explicit DialogTitle(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return _title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _title;
};
