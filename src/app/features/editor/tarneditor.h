#pragma once

#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/tarneditor_options.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class EditorContent;
class EditorServices;
class QTextDocument;
struct ThemeTokens;

enum class EditorStatus { edit };

// The page editor of one open page: owns its text field and reports every
// change of the text, never a move of the caret alone. Whoever shows the page
// makes one and places `editor()` in a layout.
class Tarneditor : public QObject {
    Q_OBJECT

  public:
    using Options = TarneditorOptions;

    Tarneditor(const Options& options, std::shared_ptr<EditorServices> services,
               QObject* parent = nullptr);
    ~Tarneditor() override;

    // The text as the page stores it, read from the field: the one read of
    // the whole text that a save needs.
    QString getContent() const;
    QTextDocument* controller() const;
    TarneditorBody* editor() const { return _editor; }
    EditorStatus status() const { return EditorStatus::edit; }
    // The text last reported as a change, kept up to date change by change
    // (no read of the field). Keep no copy of it across the next change: the
    // editor changes it in place, and a copy held then costs a copy of the
    // page.
    const QString& lastText() const;
    // Its word count, kept change by change.
    qsizetype wordCount() const;

    // Notes that the text as it stands is handed to the store (a save
    // reads it); the place of it in the record of edits.
    qint64 markStored();
    // The place of the text last handed to the store.
    qint64 lastStored() const;
    // A text that took the place of the text of `place` elsewhere (a pull
    // over the store's), taken in place: the same field, caret, selection
    // and history, the writer's edits since carried onto it.
    TarneditorBody::Taken takePulled(const QString& pulled, qint64 place);

    void focus();
    void toggleFlowMode();
    // Text from outside (the zen panel): reported, but no undo step.
    void setText(const QString& text);
    void setTheme(const ThemeTokens& theme);

  signals:
    // After every change of the text.
    void changed();
    // Zen mode only, after every change and caret move: the caret's top in
    // the document (what typewriter scrolling keeps in view) and its line's
    // height, in pixels.
    void caretReport(qreal caretY, qreal lineHeight);

  private:
    void _onControllerChanged();
    void _autoIndentCheck(const QString& text);
    void _reportCaret();

    std::shared_ptr<EditorServices> _services;
    bool _autoIndent;
    bool _skipNextIndent = false;
    // A new page with its indent differs from the content before any edit.
    bool _reportOpening = false;
    QPointer<TarneditorBody> _editor;
    // The field's history, whose state is the text; it outlives a field
    // that its layout deleted first.
    std::shared_ptr<EditorContent> _history;
};
