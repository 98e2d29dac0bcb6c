#pragma once

#include <QByteArray>
#include <QString>

// The platform's font loader: makes the font in `data` usable under the
// family name `family`.
class FontRegistry {
  public:
    virtual ~FontRegistry() = default;
    virtual bool registerFont(const QByteArray& data, const QString& family) = 0;
    // Whether `data` is a font that would register, without registering it.
    virtual bool isFont(const QByteArray& data) const = 0;
};

// Over QFontDatabase. The file's own family name is mapped to `family`, so
// that a style naming the key finds the font.
class ApplicationFontRegistry final : public FontRegistry {
  public:
    bool registerFont(const QByteArray& data, const QString& family) override;
    bool isFont(const QByteArray& data) const override;
};
