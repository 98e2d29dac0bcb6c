#pragma once

#include "app/features/writing/pending_page_save.h"

#include <QLabel>

// A line over the writing screen that stays while the store refuses the open
// page's saves, and says why; it goes once a save succeeds.
class UnstoredPageNotice : public QLabel {
    Q_OBJECT

  public:
    explicit UnstoredPageNotice(PendingPageSave& saves, QWidget* parent = nullptr);

  protected:
    bool event(QEvent* event) override;

  private:
    void _follow();
    void _paint();

    PendingPageSave& _saves;
};
