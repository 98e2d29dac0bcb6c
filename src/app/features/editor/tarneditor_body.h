#pragma once

#include "app/features/editor/editor_content.h"
#include "app/features/editor/tarneditor_options.h"
#include "app/features/editor/text_rebase.h"

#include <QTextBlockFormat>
#include <QTextEdit>

#include <memory>
#include <optional>
#include <utility>

class CustomTextSelectionToolbar;
class EditorImages;
class EditorServices;
class FocusLineFader;
class TarnSpecialTextSpanBuilder;
struct ThemeTokens;

// The editor's text field: a QTextEdit in plain-text mode with the editor's
// keys, its own history, the selection toolbar, and the image paste and drop.
// Every edit it makes itself (indent, Tab, marks, image links, undo, redo,
// text set from outside) runs under a guard, so that the owner tells them
// from the writer's own typing.
class TarneditorBody : public QTextEdit {
    Q_OBJECT

  public:
    // Starts with `initialText`; the options give the font and the mode.
    TarneditorBody(const QString& initialText, const TarneditorOptions& options,
                   std::shared_ptr<EditorServices> services, QWidget* parent = nullptr);
    ~TarneditorBody() override;

    // The text as the page stores it, read from the document.
    QString rawText() const;
    // The history, whose state follows every change of the field.
    EditorContent& history() { return *_history; }
    std::shared_ptr<EditorContent> sharedHistory() const { return _history; }
    bool isApplyingOwnEdit() const { return _ownEdits > 0; }

    // What changed the text since the last call: none when only the caret or
    // the formats moved. Told from the document's own report of each change
    // (its position and lengths), so nothing reads the whole text.
    struct Edit {
        bool typed = false;    // by the writer, not by the editor itself
        bool inserted = false; // the writer's change inserted something
    };
    std::optional<Edit> takeEdit() { return std::exchange(_unreported, std::nullopt); }
    bool isZenMode() const { return _isZenMode; }

    void undoContent();
    void redoContent();
    void insertTab();
    // Wraps the selection in the mark; the caret ends after the selected text.
    void wrapSelection(const QString& mark);
    // Puts `text` in front of the selection, which stays; the caret ends
    // after the selection.
    void insertBeforeSelection(const QString& text);
    // Replaces the whole text (line breaks normalised), clearing the
    // selection; only what differs is touched.
    void setTextFromOutside(const QString& text);
    // The same for a text that changed elsewhere: the caret and the
    // selection keep their place in the words around them.
    void replaceTextKeepingPlace(const QString& text);
    // Changes of the text as it stands that came from elsewhere (a sync),
    // made in place in the document, as no step of the writer's: the caret
    // and the selection keep their place in the words (before an insertion
    // at the caret), the steps in the history are carried onto the new text.
    // `own`: the edits from the text the store now holds to the new one.
    // False, and nothing done, for changes not of this text.
    bool takeChanges(const TextChanges& changes, const QList<TextDifference>& own = {});
    // A text that took the place elsewhere of the text of `place` in the
    // history's record, taken in place with the edits made since carried
    // onto it (see rebased). The changes made to the text, and whether it
    // now holds edits the pulled text lacks.
    struct Taken {
        TextChanges changes;
        bool keepsEdits = false;
    };
    Taken takePulled(const QString& pulled, qint64 place);

    void focusField() { setFocus(Qt::OtherFocusReason); }
    void setTheme(const ThemeTokens& theme);

    // The stretch of the text on screen, from the start of its top line to
    // the end of its bottom line; (-1, -1) before the field is first drawn.
    // Read from the layout around the scroll position: its cost does not grow
    // with the page.
    std::pair<int, int> shownRange() const;

    TarnSpecialTextSpanBuilder* spanBuilder() const { return _spans; }
    FocusLineFader* fader() const { return _fader; }
    CustomTextSelectionToolbar* selectionToolbar() const { return _toolbar; }
    EditorImages* images() const { return _images; }

    // The format of every paragraph: line height twice the font size.
    static QTextBlockFormat paragraphFormat();
    // Font size in pixels of a size key; 0 for a key outside the table.
    static int fontPixelSize(const QString& key);

  signals:
    // An undo or redo step, or changes from elsewhere, are in the field and
    // the caret placed: the text's change is told from here, since at the
    // end of the text the caret does not move to tell it.
    void historyStepApplied();

  protected:
    bool event(QEvent* event) override;
    // Tab stays in the text (it inserts the indent); Shift+Tab leaves it
    // for the widget before it, the title.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

  private:
    class OwnEdit;
    void _applyFromHistory(const std::optional<TextDifference>& step);
    void _followContentsChange(int position, int removed, int added);
    // Puts `before` at the selection's start and `after` at its end, in one
    // step; the caret ends after the selected text.
    void _insertAround(const QString& before, const QString& after);
    void _retranslate();
    void _select(int anchor, int position);
    bool _handleEditorKey(QKeyEvent* event);
    std::optional<QString> _imageLinkAt(const QPoint& viewportPoint) const;

    std::shared_ptr<EditorServices> _services;
    std::shared_ptr<EditorContent> _history;
    bool _isZenMode = false;
    int _ownEdits = 0;
    bool _applyingHistory = false;
    std::optional<Edit> _unreported;
    QPoint _pressPoint;
    bool _painted = false;
    TarnSpecialTextSpanBuilder* _spans = nullptr;
    FocusLineFader* _fader = nullptr;
    CustomTextSelectionToolbar* _toolbar = nullptr;
    EditorImages* _images = nullptr;
};
