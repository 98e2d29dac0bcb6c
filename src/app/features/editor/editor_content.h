#pragma once

#include "app/features/editor/edit_record.h"
#include "app/features/editor/text_difference.h"
#include "app/features/editor/text_rebase.h"
#include "core/utils/word_count.h"

#include <QList>
#include <QString>

#include <optional>

// The undo and redo history of one page editor. It keeps the current text and
// the differences that lead to it, not every whole text, so that a thousand
// keystrokes on a 1 MB page cost kilobytes, not gigabytes. No step limit.
//
// The editor hands it every change of its field as it happens: the writer's
// own as steps, the editor's own (an indent, a link, a text from outside) as
// changes that become one step together once the writer goes on or steps
// back. The current text is changed in place, so a keystroke costs the size
// of its change, not of the page, and allocates nothing new for the text.
class EditorContent {
  public:
    explicit EditorContent(QString initial = {}) : _state(std::move(initial))
    {
        // Changed in place from here on: its own copy from the start, with
        // room to grow, so that no key pays for a copy of the page.
        _state.reserve(_state.size() + _state.size() / 8 + 1024);
        _words = wordcount::count(_state);
    }

    // The field's text, every change applied.
    const QString& state() const { return _state; }
    // Its word count, kept change by change.
    qsizetype wordCount() const { return _words; }

    // Records a change to `text`; a text equal to the current one records
    // nothing. Every recorded change drops the redo steps.
    void setContent(const QString& text);
    // The same for a change given as the difference to the current text.
    void record(const TextDifference& change);
    // A change that is no step of its own (see above).
    void follow(const TextDifference& change);

    // One step back or forward; a step that is not possible leaves the state.
    // Both return the resulting text.
    const QString& undoContent();
    const QString& redoContent();

    // The same steps, as the change that turns the text before the step into
    // the text after it; none when the step is not possible.
    std::optional<TextDifference> undoStep();
    std::optional<TextDifference> redoStep();

    // Whether a recorded step can be undone or redone.
    bool canUndo() const { return !_undo.isEmpty(); }
    bool canRedo() const { return !_redo.isEmpty(); }

    // Every change of the text since the last few texts handed to the store.
    EditRecord& edits() { return _edits; }
    const EditRecord& edits() const { return _edits; }
    // The edits since the text of `place` carried onto `pulled`, which took
    // that text's place elsewhere: or onto a text of a later place, when
    // `pulled` is that one (the store hands back a text of this editor).
    Rebase rebaseOnto(const QString& pulled, qint64 place) const;
    // Takes changes that came from elsewhere (not the writer's: no step of
    // their own). The steps stay the writer's: each is carried onto the new
    // text, so that undo and redo take back and put again what the writer
    // did there, and never the other's text. `own`: the edits that lead from
    // the text the store now holds to the new one.
    void take(const TextChanges& changes, const QList<TextDifference>& own = {});

  private:
    void _apply(const TextDifference& change);
    void _commitFollowed();

    QString _state;
    qsizetype _words = 0;
    EditRecord _edits;
    QList<TextDifference> _undo;
    QList<TextDifference> _redo;
    // The editor's own changes since the last step, as one.
    std::optional<TextDifference> _followed;
};
