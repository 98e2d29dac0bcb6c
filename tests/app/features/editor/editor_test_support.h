#pragma once

#include <QTextCursor>
#include <QTextEdit>

// Selects from `anchor` to `position` (a collapsed caret when equal), as a
// writer's drag would.
inline void selectRange(QTextEdit* field, int anchor, int position)
{
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}
