#pragma once

#include "app/widgets/painting/icons.h"

#include <QAbstractButton>

#include <optional>

// An entry of the settings' lists: an icon, its caption in 12-point type and
// an optional icon at the right end; the whole row is the button.
class SettingEntry : public QAbstractButton {
    Q_OBJECT

  public:
    SettingEntry(Icons::Glyph glyph, const QString& caption,
                 std::optional<Icons::Glyph> trailing = std::nullopt, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QSize sizeHint() const override { return {200, 36}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Icons::Glyph _glyph;
    std::optional<Icons::Glyph> _trailing;
};

// A thin grey rule between groups of entries.
QWidget* settingDivider(QWidget* parent = nullptr);
