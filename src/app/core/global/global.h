#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

struct WindowEffectSetting {
    enum class Effect { mica };
    Effect effect = Effect::mica;
    quint32 color = 0; // tint, 32-bit ARGB
    bool dark = false;
    bool operator==(const WindowEffectSetting&) const = default;
};

// Process-wide values: set once during start-up, read everywhere after it.
// `isConnected` follows the connectivity events; only the network state
// holder writes it.
class Global {
  public:
    static inline QString applicationDocumentPath;
    static inline QString version = QStringLiteral("0.0.0");
    static inline bool isConnected = false;
    static inline bool isEnableWindowEffect = false;

    static bool isDesktop();
    static const WindowEffectSetting& windowEffectLight();
    static const WindowEffectSetting& windowEffectDark();
    // The nine notebook colours in their order; "mint" is the default key.
    static const QList<QPair<QString, QColor>>& styles();
    // The colour of a style key, the default style's for an unknown key.
    static QColor styleColor(const QString& key);

    Global() = delete;
};
