/*
 * Wraps a QPlainTextEdit as a WritingEditor, keeping the last text seen so that `changed` goes out
 * just when the text differs from it.
 */
#include "app/features/writing/pages/writing_editor.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace {

class PlainWritingEditor final : public WritingEditor {
  public:
    PlainWritingEditor(const WritingEditorOptions& options, QObject* parent)
        : WritingEditor(parent), _edit(new QPlainTextEdit)
    {
        _edit->setObjectName(QStringLiteral("pageEditor"));
        _edit->setFrameShape(QFrame::NoFrame);
        _edit->setPlainText(options.content);
        // Set before the connection is made, so the opening text is not reported as a change.
        _last = options.content;
        connect(_edit, &QPlainTextEdit::textChanged, this, [this] {
            // A format-only change of the document repeats the same text.
            QString now = _edit->toPlainText();
            if (now == _last)
                return;
            // Stored before the signal, so a listener that calls content() gets the new text.
            _last = std::move(now);
            Q_EMIT changed();
        });
    }
    // A field placed in a layout belongs to its parent widget; one without a parent is deleted
    // here. The QPointer is null if the parent has already destroyed it.
    ~PlainWritingEditor() override
    {
        if (_edit && !_edit->parent())
            delete _edit;
    }

    QWidget* widget() const override { return _edit; }
    QString content() const override { return _last; }
    void setText(const QString& text) override { _edit->setPlainText(text); }
    void focus() override { _edit->setFocus(); }

  private:
    QPointer<QPlainTextEdit> _edit;
    QString _last;
};

} // namespace

WritingEditor* makePlainWritingEditor(const WritingEditorOptions& options, QObject* parent)
{
    return new PlainWritingEditor(options, parent);
}
