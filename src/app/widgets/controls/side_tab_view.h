#pragma once

#include "app/widgets/painting/icons.h"

#include <QAbstractButton>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class QButtonGroup;
class QVBoxLayout;

// One tab of a SideTabView: its icon and caption in a row, marked in the
// accent while chosen.
class SideTab : public QAbstractButton {
    Q_OBJECT

  public:
    SideTab(Icons::Glyph glyph, const QString& caption, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {120, 40}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Icons::Glyph _glyph;
};

// A tab container with its tabs in a column along the left edge and the page
// of the chosen tab beside them. A new page slides into place. Screen readers
// see a page tab list of page tabs; Up and Down move between the tabs.
//
//     auto* tabs = new SideTabView;
//     tabs->addTab(Icons::Glyph::edit, l10n.editor(), editorPage);
class SideTabView : public QWidget {
    Q_OBJECT

  public:
    explicit SideTabView(QWidget* parent = nullptr);

    // Takes the page over; the first tab added is the current one.
    int addTab(Icons::Glyph glyph, const QString& caption, QWidget* page);
    void setTabText(int index, const QString& caption);
    int count() const { return int(_pages.size()); }
    int currentIndex() const { return _current; }
    void setCurrentIndex(int index);
    SideTab* tab(int index) const { return _tabs.value(index); }
    QWidget* page(int index) const { return _pages.value(index); }
    QWidget* tabBar() const { return _bar; }

  signals:
    void currentChanged(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void placePages();

    QWidget* _bar;
    QVBoxLayout* _barLayout;
    QWidget* _area;
    QButtonGroup* _group;
    QList<SideTab*> _tabs;
    QList<QWidget*> _pages;
    int _current = -1;
    qreal _slide = 1; // 0: the page a little below its place, 1: in place
    QVariantAnimation _switch;
};
