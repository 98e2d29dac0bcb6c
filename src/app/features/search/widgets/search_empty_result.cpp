/*
 * Paints the card for a search without hits and lays out the placeholder above the optional note.
 * Card, margin and note label come from the static helpers of `SearchResultList`, so both results
 * look alike. The dialog sets the note first and then asks `fullHeight` how much room to give.
 */
#include "app/features/search/widgets/search_empty_result.h"

#include "app/features/search/widgets/search_result_list.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/theme/current_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SearchEmptyResult::SearchEmptyResult(QWidget* parent)
    : QWidget(parent), _placeholder(new EmptyDataPlaceHolder(this)),
      _note(SearchResultList::makeNote(this))
{
    setObjectName(QStringLiteral("searchEmptyResult"));
    const int m = SearchResultList::shadowMargin();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m, m + 8, m, m + 8);
    column->setSpacing(0);
    column->addWidget(_placeholder);
    column->addWidget(_note);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void SearchEmptyResult::setNote(const QString& text)
{
    _note->setText(text);
    _note->setAccessibleName(text);
    _note->setVisible(!text.isEmpty());
}

QString SearchEmptyResult::note() const
{
    return _note->isHidden() ? QString() : _note->text();
}

// A wrapped note makes the height depend on the width; when nothing in the layout does, the size
// hint's height holds for every width.
int SearchEmptyResult::fullHeight(int width) const
{
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                         : layout()->totalSizeHint().height();
}

void SearchEmptyResult::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SearchResultList::paintCard(painter, rect());
}
