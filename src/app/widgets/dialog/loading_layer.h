#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

// The single loading layer: a shade that swallows every click and the card in
// the middle. Only the host removes it.
class LoadingLayer : public QWidget {
    Q_OBJECT

  public:
    LoadingLayer(QWidget* window, std::function<QWidget*(const QString&)> builder);

    // Fades in, unless `fade` is false.
    void appear(const QString& message, bool fade = true);
    void setMessage(const QString& message);
    void disappear();
    QWidget* card() const { return _card; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void place();
    void setProgress(qreal progress);

    std::function<QWidget*(const QString&)> _builder;
    QPointer<QWidget> _card;
    QVariantAnimation _animation;
    qreal _progress = 0;
};
