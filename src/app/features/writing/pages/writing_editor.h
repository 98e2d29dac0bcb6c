#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// How the writing screen makes the editor of the open page.
struct WritingEditorOptions {
    bool autoIndent = false;
    QString content;
    QString fontFamily = QStringLiteral("system");
    QString fontSize = QStringLiteral("medium");
};

// The editor of one open page as the writing screen uses it: a widget to
// place, its text, and a signal after every change of the text (never for a
// move of the caret alone).
class WritingEditor : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    virtual QWidget* widget() const = 0;
    virtual QString content() const = 0;
    // Text from outside (the zen panel): reported as a change.
    virtual void setText(const QString& text) = 0;
    virtual void focus() = 0;

  signals:
    void changed();
};

using WritingEditorFactory =
    std::function<WritingEditor*(const WritingEditorOptions& options, QObject* parent)>;

// A plain text field behind the same interface, for where no page editor
// is linked in.
WritingEditor* makePlainWritingEditor(const WritingEditorOptions& options, QObject* parent);
