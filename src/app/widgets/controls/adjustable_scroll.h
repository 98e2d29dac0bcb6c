#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

// Makes each wheel step of a scroll area 100 pixels longer, clamped to the
// ends; scrolling by the program is left alone.
class AdjustableScrollController : public QObject {
    Q_OBJECT

  public:
    static constexpr int extraStep = 100;

    explicit AdjustableScrollController(QAbstractScrollArea* area);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QAbstractScrollArea> _area;
};

// The live word count of the writing screen and the zen panel.
class WordCountText : public QWidget {
    Q_OBJECT

  public:
    explicit WordCountText(qsizetype initialCount = 0, QWidget* parent = nullptr);

    qsizetype count() const { return _count; }
    void updateWordCount(const QString& text);
    // A count already known (an editor keeps its own).
    void setWordCount(qsizetype count);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QString spokenName() const;

    qsizetype _count;
};
