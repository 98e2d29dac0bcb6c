#pragma once

#include "platform/state/cubit.h"

#include <QPointer>

class Tarneditor;


struct ZenModeState {
    bool flowMode = false;

    ZenModeState copyWith(bool nextFlowMode) const { return ZenModeState{.flowMode = nextFlowMode}; }
    bool operator==(const ZenModeState&) const = default;
};

// The zen panel's own state: whether flow mode hides the lines around the
// caret's. It lives with the panel, so every opening starts without it.
class ZenModeCubit : public Cubit<ZenModeState> {
    Q_OBJECT

  public:
    explicit ZenModeCubit(Tarneditor* editor, QObject* parent = nullptr);

    Tarneditor* editor() const { return _alive ? _editor : nullptr; }
    void toggleFlowMode();

  private:
    Tarneditor* _editor;
    QPointer<QObject> _alive; // the editor, seen as an object: whether it still lives
};
