#pragma once

#include <QAbstractButton>
#include <QWidget>

// One caption button drawn in the Windows manner: a flat 46 x 32 cell with
// a thin glyph, greyed under the pointer; the close button turns red.
class CaptionButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Kind { minimize, maximize, restore, close };
    explicit CaptionButton(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return _kind; }
    void setKind(Kind kind);
    QSize sizeHint() const override { return {46, 32}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void retranslate();

    Kind _kind;
    bool _hovered = false;
};

// The caption buttons of every system but macOS: minimise, maximise or restore, close. The
// middle one asks the window on every change of its state, so it follows a
// maximise made another way (a double click on the title bar, F11).
class WindowButtons : public QWidget {
    Q_OBJECT
  public:
    explicit WindowButtons(QWidget* parent = nullptr);

    CaptionButton* maximizeButton() const { return _maximize; }

  private:
    void render();

    CaptionButton* _maximize;
};
