#pragma once

#include "app/features/writing/writing_context.h"
#include "domain/core/enums.h"
#include "domain/entities/page_version.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QWidget>

class HoverIconButton;
class QLabel;
class QStackedLayout;
class SnackButton;
class WritingBloc;

// The versions of one page as a looping row of cards, one in front. Only the
// card in front and its two neighbours exist at any time: a page keeps up to
// fifty versions of up to a megabyte each.
class VersionCarousel : public QWidget {
    Q_OBJECT

  public:
    explicit VersionCarousel(QWidget* parent = nullptr);

    void setVersions(QList<PageVersion> versions, QString fontFamily);
    int currentIndex() const { return _index; }
    int count() const { return int(_versions.size()); }
    void goTo(int index);
    void next() { goTo(_index + 1); }
    void previous() { goTo(_index - 1); }
    // The indexes of the cards that exist now, ascending.
    QList<int> builtCards() const { return _cards.keys(); }
    QWidget* card(int index) const { return _cards.value(index); }

  signals:
    void currentIndexChanged(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* _makeCard(const PageVersion& version);
    void _syncCards();
    void _placeCards();
    void _retranslate();

    QList<PageVersion> _versions;
    QString _fontFamily;
    int _index = 0;
    QMap<int, QWidget*> _cards;
    HoverIconButton* _previous;
    HoverIconButton* _next;
    QLabel* _counter;
};

// Browses the open page's versions and puts one back. Putting one back asks
// first, keeps the page's present text as a version, and closes the dialog.
class ContentSnapshotDialog : public QWidget {
    Q_OBJECT

  public:
    ContentSnapshotDialog(WritingBloc& writing, QString pageId, ContentSnapshotType type,
                          WritingContext context, QWidget* parent = nullptr);
    // Opens the dialog for a page over the dark shade of the version views.
    static void open(WritingBloc& writing, const QString& pageId, WritingContext context);

    bool isLoading() const { return _loading; }
    const QList<PageVersion>& versions() const { return _versions; }
    int currentIndex() const;
    VersionCarousel* carousel() const { return _carousel; }
    // Asks before putting the version in front back into its page.
    void restore();

  signals:
    void loaded();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QCoro::Task<void> _initVersionList();
    static QCoro::Task<void> _restore(WritingBloc& writing, PageVersion version);
    void _retranslate();

    WritingBloc& _writing;
    QString _pageId;
    ContentSnapshotType _type;
    WritingContext _context;
    QList<PageVersion> _versions;
    bool _loading = true;
    QStackedLayout* _stack;
    QLabel* _emptyText;
    VersionCarousel* _carousel;
    SnackButton* _close;
    SnackButton* _restoreButton;
};
