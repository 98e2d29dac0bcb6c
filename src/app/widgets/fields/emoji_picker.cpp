/*
 * Lets the user pick an emoji from tabbed grids. One index runs through the marks of the tab bar,
 * the stacked pages and _grids: 0 is the recent tab and group i sits at i + 1, so the three must
 * be filled in the same order. A click on the bar goes through onChosen to setCurrentTab, which
 * turns the page and moves the bar. A click on an emoji records it as recent and emits chosen. The
 * recent list is read at construction, so a pick shows there in the next picker built.
 */
#include "app/widgets/fields/emoji_picker.h"

#include "app/core/timing/motion.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/fields/emoji_catalogue.h"
#include "app/widgets/painting/icons.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 7;
// Pixel size of the font in the grids; the smallest cell, 28, leaves a little room around it.
constexpr int kEmojiSize = 24;
} // namespace

// The row of tabs: the history glyph, then the first emoji of each group, with
// an indicator that slides under the current one.
class EmojiTabBar : public QWidget {
  public:
    // The animation drives _indicator and asks for a repaint at each step; painting reads nothing
    // from _slide itself.
    EmojiTabBar(QStringList marks, QWidget* parent) : QWidget(parent), _marks(std::move(marks))
    {
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        QObject::connect(&_slide, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& v) {
                             _indicator = v.toReal();
                             update();
                         });
    }

    // Set by the owner after construction. The bar does not select a tab by itself: the owner
    // answers with setCurrent.
    std::function<void(int)> onChosen;
    int current = 0;

    void setCurrent(int index)
    {
        current = index;
        // The slide starts from where the indicator is now, so a change in mid-slide does not
        // jump. When tween returns false, the indicator is put on the tab at once.
        if (!PaintUtil::tween(_slide, Motion::emojiTabIndicator, _indicator, qreal(index),
                              isVisible())) {
            _indicator = index;
            update();
        }
    }

  protected:
    // The divisor is at least 1, so a bar without marks does not divide by zero. Ten marks on 350
    // pixels give 35 each.
    qreal tabWidth() const { return qreal(width()) / std::max<qsizetype>(1, _marks.size()); }

    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = CurrentTheme::tokens();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal w = tabWidth();
        for (int i = 0; i < _marks.size(); ++i) {
            // The lowest 3 of the 32 pixels stay free: the indicator takes rows 29 and 30, the
            // divider row 31.
            const QRectF cell(i * w, 0, w, height() - 3);
            if (i == 0) {
                const int s = 16;
                painter.drawPixmap(
                    QPointF(cell.center().x() - s / 2.0, cell.center().y() - s / 2.0),
                    Icons::pixmap(Icons::Glyph::history, i == current ? t.accent : t.secondaryText,
                                  s, devicePixelRatioF()));
            } else {
                QFont f = font();
                f.setPixelSize(15);
                painter.setFont(f);
                // Opacity marks the current emoji, since glyphs of a colour font ignore the pen.
                // It is set back below so that the indicator and divider are drawn in full.
                painter.setOpacity(i == current ? 1.0 : 0.6);
                painter.drawText(cell, Qt::AlignCenter, _marks[i]);
                painter.setOpacity(1.0);
            }
        }
        // _indicator counts tabs, not pixels, so it stays right when the bar is resized: 1.5 with
        // tabs of 40 starts at 1.5 * 40 + 4 = 64.
        painter.fillRect(QRectF(_indicator * w + 4, height() - 3, w - 8, 2), t.accent);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), t.divider);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // With tabs of 35 pixels, x = 75 gives 2.14 and so tab 2. A release past the last tab is
        // ignored, and onChosen is tested because calling an empty std::function throws.
        const int index = int(event->position().x() / tabWidth());
        if (index >= 0 && index < _marks.size() && onChosen)
            onChosen(index);
    }

  private:
    QStringList _marks;
    qreal _indicator = 0;
    QVariantAnimation _slide;
};

EmojiPicker::EmojiPicker(QWidget* parent)
    : QWidget(parent), _pages(new QStackedWidget(this)), _emptyRecents(new QLabel(this))
{
    setObjectName(QStringLiteral("emojiPicker"));
    // The empty first mark holds the place of the history tab, which is painted as a glyph;
    // without it the marks would be one off from the pages.
    QStringList marks{QString()};
    const auto& groups = EmojiCatalogue::instance().groups();
    // front() needs a filled list, which parse ensures by dropping groups without emoji. With an
    // empty catalogue just the recent tab remains.
    for (const auto& group : groups)
        marks << group.emojis.front();
    _tabs = new EmojiTabBar(marks, this);

    // The recent tab: the grid, or the note that there is none yet.
    const QStringList& recent = RecentEmojis::instance().list();
    auto* recentPage = new QWidget(_pages);
    auto* recentLayout = new QVBoxLayout(recentPage);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    QListWidget* recentGrid = makeGrid(recent);
    recentLayout->addWidget(recentGrid);
    _emptyRecents->setObjectName(QStringLiteral("noRecentIcons"));
    _emptyRecents->setText(UxLocalizations().noRecentIcons());
    _emptyRecents->setAlignment(Qt::AlignCenter);
    recentLayout->addWidget(_emptyRecents);
    // Done after the layout has given the grid a parent: a widget shown without one would open as
    // a window. Either the grid or the note is visible, not both.
    recentGrid->setVisible(!recent.isEmpty());
    _emptyRecents->setVisible(recent.isEmpty());
    _pages->addWidget(recentPage);
    _grids.append(recentGrid);

    for (const auto& group : groups) {
        QListWidget* grid = makeGrid(group.emojis);
        grid->setAccessibleName(group.name);
        _pages->addWidget(grid);
        _grids.append(grid);
    }
    _tabs->onChosen = [this](int index) { setCurrentTab(index); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(_tabs);
    column->addWidget(_pages, 1);
}

// The grid comes back without a parent; the caller must put it in a layout or the stack, which
// then owns it.
QListWidget* EmojiPicker::makeGrid(const QStringList& emojis)
{
    auto* grid = new QListWidget;
    grid->setViewMode(QListView::IconMode);
    grid->setMovement(QListView::Static);
    grid->setResizeMode(QListView::Adjust);
    grid->setUniformItemSizes(true);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click is the choice itself, so no cell stays marked afterwards.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    QFont f = grid->font();
    f.setPixelSize(kEmojiSize);
    grid->setFont(f);
    // The cell width is set on resize, so that seven fill a row.
    grid->setGridSize(QSize(40, 40));
    for (const QString& emoji : emojis) {
        auto* item = new QListWidgetItem(emoji, grid);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(36, 36));
    }
    // The text is copied and the recent list updated before the signal, so a receiver may close
    // the picker in response.
    connect(grid, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString emoji = item->text();
        RecentEmojis::instance().add(emoji);
        emit chosen(emoji);
    });
    return grid;
}

int EmojiPicker::currentTab() const
{
    return _pages->currentIndex();
}

void EmojiPicker::setCurrentTab(int tab)
{
    // The index should lie between 0 and tabCount() - 1, since the bar takes it unchecked.
    _pages->setCurrentIndex(tab);
    _tabs->setCurrent(tab);
}

int EmojiPicker::tabCount() const
{
    return _pages->count();
}

QListWidget* EmojiPicker::grid(int tab) const
{
    // Gives null for an index out of range.
    return _grids.value(tab);
}

void EmojiPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Seven to a row, whatever the width.
    const int cell = std::max(28, (width() - 2) / kColumns);
    // A width of 324 gives (324 - 2) / 7 = 46. At 198 and below the cell stays at 28, so that the
    // emoji still has room.
    for (QListWidget* grid : _grids)
        grid->setGridSize(QSize(cell, cell));
}
