#pragma once

#include <QWidget>

class LoopAnimation;

// A placeholder box with a light sweeping across it while content loads.
class StyledShimmer : public QWidget {
    Q_OBJECT

  public:
    StyledShimmer(qreal width, qreal height, qreal borderRadius, QWidget* parent = nullptr);
    // The round one: 16 x 16, corner radius 8.
    static StyledShimmer* round(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    qreal _radius;
    LoopAnimation* _sweep;
};

// Rows of shimmering bars of random lengths, as a list that loads.
class ListShimmer : public QWidget {
    Q_OBJECT

  public:
    ListShimmer(qreal width, qreal height, int count, QWidget* parent = nullptr);
};
