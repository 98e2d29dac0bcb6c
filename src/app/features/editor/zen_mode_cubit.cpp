/*
 * Toggles flow mode in the editor first, then in the state that the zen panel's button follows.
 */
#include "app/features/editor/zen_mode_cubit.h"

#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"

ZenModeCubit::ZenModeCubit(Tarneditor* editor, QObject* parent)
    : Cubit<ZenModeState>(ZenModeState{}, parent), _editor(editor), _alive(editor)
{
}

void ZenModeCubit::toggleFlowMode()
{
    // Null once the editor is destroyed; the state below flips even then.
    if (Tarneditor* zen = editor())
        zen->toggleFlowMode();
    emitState(state().copyWith(!state().flowMode));
}
