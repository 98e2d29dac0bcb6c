#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

// Selects from `anchor` to `position` (a collapsed caret when equal), as a
// writer's drag would.
inline void selectRange(QTextEdit* field, int anchor, int position)
{
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}

// Drags a file holding `bytes` over the field and lets go there, as a
// writer's drop from a file manager; false when the field took no drop.
inline bool dropFileOn(QTextEdit* field, const QString& name, const QByteArray& bytes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file.fileName())});
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(field->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(field->viewport(), &drop);
    // The text file is read before the drop returns.
    return drop.isAccepted();
}
