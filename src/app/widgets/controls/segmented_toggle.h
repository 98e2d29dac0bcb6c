#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

// A row of options of one width with an indicator under the chosen one,
// exactly as wide as the options together.
class SegmentedToggle : public QWidget {
    Q_OBJECT

  public:
    SegmentedToggle(const QStringList& options, int itemWidth, int itemHeight,
                    QWidget* parent = nullptr);

    int index() const { return _index; }
    // Moves the indicator without reporting a choice.
    void setIndex(int index);
    void setOptions(const QStringList& options);
    const QStringList& options() const { return _options; }
    // The centre of an option, for pointing at it.
    QPoint optionCentre(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // The user chose another option.
    void chosen(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void choose(int index);
    void announceValue();
    QFont captionFont() const;
    void fitCells();

    QStringList _options;
    int _itemWidth;
    int _cellWidth = 0; // the item width, widened to the widest caption
    int _itemHeight;
    int _index = 0;
    qreal _indicator = 0; // in options, animated
    QVariantAnimation _slide;
};
