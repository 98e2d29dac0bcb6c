#pragma once

#include "app/features/sync/sync_cubit.h"
#include "app/widgets/painting/icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Clock;
class HoverIconButton;
class NetworkCubit;
class QStackedLayout;

// The sync control of the writing screen's title bar. Every build while
// online starts the scheduled sync again (the first build and each return of
// the connection), which replaces the running schedule; offline it shows
// the offline button instead. The control's icon, tooltip and click follow
// the sync status.
class SyncButton : public QWidget {
    Q_OBJECT
  public:
    // What the control shows in a status.
    struct Look {
        Icons::Glyph glyph;
        QString tooltip;
        // A click starts the scheduled sync; otherwise it shows the last sync time.
        bool clickSyncs = false;
    };

    SyncButton(SyncCubit& sync, NetworkCubit& network, std::function<QString()> userId,
               const Clock& clock, QWidget* parent = nullptr);

    static Look lookOf(SyncStatus status);
    // "lastSyncTime" and "justNow" while at most one whole minute has passed
    // since the reference time, else the reference time as "yyyy-MM-dd HH:mm".
    static QString lastSyncText(const DateTime& reference, const DateTime& now);

    HoverIconButton* control() const { return _control; }
    HoverIconButton* offlineButton() const { return _offline; }
    bool showsOffline() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void build();
    void render(const SyncState& state);
    void _scheduleSync();
    void onControlClicked();

    SyncCubit& _sync;
    NetworkCubit& _network;
    std::function<QString()> _userId;
    const Clock& _clock;
    // When the control was last built: the reference time while the state
    // has none.
    DateTime _builtAt;
    QStackedLayout* _stack;
    HoverIconButton* _control;
    HoverIconButton* _offline;
};
