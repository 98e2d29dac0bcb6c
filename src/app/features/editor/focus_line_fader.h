#pragma once

#include <QColor>
#include <QObject>

class QInputMethodEvent;
class QTextBlock;
class QTextEdit;

// Focus-line fading of the zen editor: the line that holds the selection's
// anchor at full strength, every other line faded (hidden in flow mode).
// The fading is the palette's text alpha plus one extra selection over the
// anchor's paragraph, so a caret move repaints two lines and highlights
// nothing again. What an input method composes is drawn at full strength
// too: it lies outside the text, where no selection reaches.
class FocusLineFader : public QObject {
    Q_OBJECT

  public:
    explicit FocusLineFader(QTextEdit* field);

    bool flowMode() const { return _flowMode; }
    double dimOpacity() const { return _dimOpacity; }
    void toggleFlowMode();

    // The theme's body text colour, drawn at full strength on the focus line.
    void setTextColour(const QColor& colour);
    QColor textColour() const { return _colour; }

    // The paragraph at full strength, or -1 when none is (the anchor on an
    // empty line).
    int focusedBlock() const { return _focusedBlock; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _applyPalette();
    void _refresh();
    // Whether the field's line selection still spans the focused `block`.
    bool _coversWhole(const QTextBlock& block) const;
    // Hands the field the same composition, drawn in the full colour where
    // the input method names no colour of its own.
    bool _drawComposition(const QInputMethodEvent& event);

    QTextEdit* _field;
    QColor _colour;
    bool _flowMode = false;
    double _dimOpacity = 0.1;
    int _focusedBlock = -1;
    bool _resending = false;
};
