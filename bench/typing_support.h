#pragma once

// What the typing benchmarks share: a key as the window system delivers it,
// and the bare QTextEdit that stands beside the page editor.

#include "app/features/editor/tarn_special_text_span_builder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace benchsupport {

inline void typeKey(QWidget* target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &release);
}

// A bare QTextEdit holding `text` as the page editor `like` shows it: its
// font and size, the editor's line height and its highlighter; shown.
struct BareEditor {
    QTextEdit edit;
    std::unique_ptr<TarnSpecialTextSpanBuilder> highlighter;

    BareEditor(const QTextEdit& like, const QString& text)
    {
        edit.setAcceptRichText(false);
        edit.setFont(like.font());
        edit.setPlainText(text);
        QTextCursor all(edit.document());
        all.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        all.mergeBlockFormat(format);
        highlighter = std::make_unique<TarnSpecialTextSpanBuilder>(edit.document());
        edit.resize(like.size());
        edit.show();
    }
};

} // namespace benchsupport
