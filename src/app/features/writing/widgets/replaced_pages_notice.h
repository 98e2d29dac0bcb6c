#pragma once

#include "app/features/writing/replaced_pages_cubit.h"

#include <QFrame>

class QLabel;
class TextButton;

// The sentence that tells the writer which pages a pull took unsent text or
// titles from, and where the writer's own text is: the first pages by title
// (the writer's title beside one that lost it), and how many they are when
// there are several.
QString replacedPagesMessage(const QList<ReplacedPage>& pages);

// A line over the writing screen that names the pages whose unsent text or
// title the account's replaced, and stays until the writer presses its
// button: then they are told. It never takes the keyboard on its own.
class ReplacedPagesNotice : public QFrame {
    Q_OBJECT

  public:
    // At most this many pages are named; the others are counted.
    static constexpr int kNamedPages = 5;

    explicit ReplacedPagesNotice(ReplacedPagesCubit& pages, QWidget* parent = nullptr);

    QLabel* message() const { return _message; }
    TextButton* readButton() const { return _read; }

  protected:
    bool event(QEvent* event) override;

  private:
    void _follow();
    void _paint();
    void _markRead();

    ReplacedPagesCubit& _pages;
    QLabel* _message;
    TextButton* _read;
};
