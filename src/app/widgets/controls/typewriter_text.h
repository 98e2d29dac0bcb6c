#pragma once

#include <QLabel>
#include <QTimer>

// A text typed out letter by letter, a number of times with a pause between
// the rounds, then left standing. With motion off it stands at once.
class TypewriterText : public QLabel {
    Q_OBJECT
  public:
    TypewriterText(const QString& text, int rounds, QWidget* parent = nullptr);

    const QString& fullText() const { return _full; }
    // A copy of the text one pixel down and right, under it; none when invalid.
    void setShadowColor(const QColor& color);
    bool isTyping() const { return _timer.isActive(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void step();

    QString _full;
    int _rounds;
    int _round = 0;
    int _shown = 0;
    QTimer _timer;
    QColor _shadow;
};
