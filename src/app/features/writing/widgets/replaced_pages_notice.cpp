/*
 * Shows a framed message with a button for as long as the cubit's state lists replaced pages.
 * State and language changes both go to _follow, which rebuilds the texts and the visibility from
 * the current state, while theme changes go to _paint. Pressing the button just asks the cubit to
 * mark the pages read; the line is hidden by _follow once the list is empty.
 */
#include "app/features/writing/widgets/replaced_pages_notice.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

QString replacedPagesMessage(const QList<ReplacedPage>& pages)
{
    const UxLocalizations l10n;
    QStringList titles;
    QStringList keptTitles;
    // The bound is needed because first must not be asked for more entries than the list has. With
    // seven pages, five are named and the message still gets the full count of 7.
    for (const ReplacedPage& page :
         pages.first(std::min<qsizetype>(pages.size(), ReplacedPagesNotice::kNamedPages))) {
        titles << (page.title.isEmpty() ? l10n.untitledPage() : page.title);
        // Appended even when empty, so that the same index in both lists means the same page.
        keptTitles << page.keptTitle;
    }
    return l10n.pagesReplacedElsewhere(pages.size(), titles, keptTitles);
}

ReplacedPagesNotice::ReplacedPagesNotice(ReplacedPagesCubit& pages, QWidget* parent)
    : QFrame(parent), _pages(pages), _message(new QLabel(this)),
      _read(new TextButton(QString(), CurrentTheme::tokens().accent, this))
{
    setObjectName(QStringLiteral("replacedPagesNotice"));
    _message->setObjectName(QStringLiteral("replacedPagesMessage"));
    _message->setWordWrap(true);
    // Titles are the writer's own text; with automatic detection, one that contains tags would be
    // rendered as markup.
    _message->setTextFormat(Qt::PlainText);
    _message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _read->setObjectName(QStringLiteral("replacedPagesReadButton"));
    // A click leaves the keys where they were (in the page); Tab reaches it.
    _read->setFocusPolicy(Qt::TabFocus);
    connect(_read, &QPushButton::clicked, this, &ReplacedPagesNotice::_markRead);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(_message, 1);
    row->addWidget(_read, 0, Qt::AlignVCenter);

    _paint();
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, &ReplacedPagesNotice::_paint);
    _pages.listen(this,
                  [this](const ReplacedPagesState&, const ReplacedPagesState&) { _follow(); });
    // Brings the line in step with the state as it stands at construction.
    _follow();
}

void ReplacedPagesNotice::_follow()
{
    const UxLocalizations l10n;
    const QList<ReplacedPage>& pages = _pages.state().pages;
    _message->setText(pages.isEmpty() ? QString() : replacedPagesMessage(pages));
    _message->setAccessibleName(_message->text());
    _read->setText(l10n.gotIt());
    _read->setAccessibleName(l10n.gotIt());
    setAccessibleName(_message->text());
    // The button is about to be hidden with the line, so the focus is handed on first.
    if (pages.isEmpty() && _read->hasFocus())
        focusNextChild();
    setVisible(!pages.isEmpty());
}

void ReplacedPagesNotice::_paint()
{
    const ThemeTokens& t = CurrentTheme::tokens();
    setStyleSheet(QStringLiteral("#replacedPagesNotice { border: 1px solid %1; border-radius: 4px;"
                                 " margin: 6px 12px 0 12px; }"
                                 " #replacedPagesMessage { color: %2; }")
                      .arg(PaintUtil::css(t.accent), PaintUtil::css(t.text)));
    _read->setColor(t.accent);
}

void ReplacedPagesNotice::_markRead()
{
    fireAndForget(_pages.markRead(), QStringLiteral("ReplacedPagesNotice.markRead"));
}

bool ReplacedPagesNotice::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _follow();
    return QFrame::event(event);
}
