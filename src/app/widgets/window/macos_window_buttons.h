#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QWidget>

#include <functional>

class HoverIconButton;

// One round 12 x 12 button of the macOS caption row; its glyph shows only
// while the pointer is over the row.
class MacOSWindowButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Glyph { close, minimize, maximize, unmaximize };
    MacOSWindowButton(QColor color, Glyph glyph, QWidget* parent = nullptr);

    void setHovered(bool hovered);
    bool isHovered() const { return _hovered; }
    void setGlyph(Glyph glyph);
    Glyph glyph() const { return _glyph; }
    QSize sizeHint() const override { return {12, 12}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QColor _color;
    Glyph _glyph;
    bool _hovered = false;
    bool _underPointer = false;
};

// The macOS caption row: close, minimise and maximise as coloured dots, a
// drag area filling the rest, and optionally the side-menu toggle. The whole
// row is one hover region.
class MacOSWindowButtons : public QWidget {
    Q_OBJECT
  public:
    // A toggle action puts the side-menu toggle at the row's end.
    explicit MacOSWindowButtons(QMargins padding = {}, std::function<void()> toggleSideMenu = {},
                                QWidget* parent = nullptr);

    bool isHovered() const { return _hovered; }
    MacOSWindowButton* maximizeButton() const { return _maximize; }
    HoverIconButton* sideMenuToggle() const { return _toggle; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void setHovered(bool hovered);
    void render();

    QList<MacOSWindowButton*> _buttons;
    MacOSWindowButton* _maximize;
    HoverIconButton* _toggle = nullptr;
    bool _hovered = false;
};
