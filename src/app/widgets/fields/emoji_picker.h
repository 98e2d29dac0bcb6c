#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QListWidget;
class QStackedWidget;
class EmojiTabBar;

// The emoji picker: a tab of the recently chosen emoji, then one per group of
// the catalogue, each a grid of seven columns.
class EmojiPicker : public QWidget {
    Q_OBJECT

  public:
    explicit EmojiPicker(QWidget* parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int tab);
    int tabCount() const;
    // The grid of a tab (0 is the recent emoji).
    QListWidget* grid(int tab) const;
    QLabel* emptyRecents() const { return _emptyRecents; }

  signals:
    void chosen(const QString& emoji);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QListWidget* makeGrid(const QStringList& emojis);

    EmojiTabBar* _tabs;
    QStackedWidget* _pages;
    QLabel* _emptyRecents;
    QList<QListWidget*> _grids;
};
