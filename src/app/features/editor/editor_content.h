#pragma once

#include "app/features/editor/text_difference.h"

#include <QList>
#include <QString>

#include <optional>

// The undo and redo history of one page editor. It keeps the current text and
// the differences that lead to it, not every whole text, so that a thousand
// keystrokes on a 1 MB page cost kilobytes, not gigabytes. No step limit.
class EditorContent {
  public:
    explicit EditorContent(QString initial = {}) : _state(std::move(initial)) {}

    const QString& state() const { return _state; }

    // Records a change to `text`; a text equal to the current one records
    // nothing. Every recorded change drops the redo steps.
    void setContent(const QString& text);
    // One step back or forward; a step that is not possible leaves the state.
    // Both return the resulting text.
    const QString& undoContent();
    const QString& redoContent();

    // The same steps, as the change that turns the text before the step into
    // the text after it; none when the step is not possible.
    std::optional<TextDifference> undoStep();
    std::optional<TextDifference> redoStep();

    bool canUndo() const { return !_undo.isEmpty(); }
    bool canRedo() const { return !_redo.isEmpty(); }

  private:
    QString _state;
    QList<TextDifference> _undo;
    QList<TextDifference> _redo;
};
