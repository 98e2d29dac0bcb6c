#pragma once

#include "app/widgets/painting/icons.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

// The small icon button of tool bars, list rows and dialog headers: a 30 x 30
// square whose glyph turns to the accent under the pointer. Its resting glyph
// is fainter unless the writer's own background lies behind the editor.
class HoverIconButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit HoverIconButton(Icons::Glyph glyph, QWidget* parent = nullptr);

    void setGlyph(Icons::Glyph glyph);
    Icons::Glyph glyph() const { return _glyph; }
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    void setIconSize(int size);
    int glyphSize() const { return _size; }
    // An invalid colour takes the theme's default.
    void setColor(const QColor& color);
    // The tooltip is also the accessible name.
    void setTip(const QString& tooltip);
    // A tooltip read again whenever the language changes.
    void setTip(std::function<QString()> tooltip);
    // What a screen reader says after the name (the state of what the button
    // opens, say), read again whenever the language changes.
    void setDescription(std::function<QString()> description);

    bool isHovered() const { return _hovered; }
    // The glyph's colour and opacity at rest, as they would be drawn now.
    QColor restingColor() const;
    qreal restingOpacity() const;

    QSize sizeHint() const override { return {30, 30}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    Icons::Glyph _glyph;
    std::function<void()> _onTap;
    std::function<QString()> _tipSource;
    std::function<QString()> _descriptionSource;
    int _size = 16;
    QColor _color;
    bool _hovered = false;
};
