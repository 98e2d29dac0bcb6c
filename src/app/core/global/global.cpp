/*
 * Supplies the fixed values behind Global: the platform test, the window effect settings and the
 * notebook colours. The tables are function-local statics, built on first use and returned by
 * reference, so callers may keep the references while the program runs.
 */
#include "app/core/global/global.h"

bool Global::isDesktop()
{
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

const WindowEffectSetting& Global::windowEffectLight()
{
    static const WindowEffectSetting value{WindowEffectSetting::Effect::mica, 0xCC222222u, false};
    return value;
}

const WindowEffectSetting& Global::windowEffectDark()
{
    static const WindowEffectSetting value{WindowEffectSetting::Effect::mica, 0x22DDDDDDu, true};
    return value;
}

const QList<QPair<QString, QColor>>& Global::styles()
{
    // The order matters: styleColor() falls back to the first entry, so putting another colour
    // before "mint" would change the colour of unknown keys.
    static const QList<QPair<QString, QColor>> value{
        {QStringLiteral("mint"), QColor::fromRgba(0xFF37BC98)},
        {QStringLiteral("grapefruit"), QColor::fromRgba(0xFFDA4453)},
        {QStringLiteral("bittersweet"), QColor::fromRgba(0xFFE9573F)},
        {QStringLiteral("sunflower"), QColor::fromRgba(0xFFF6BB42)},
        {QStringLiteral("grass"), QColor::fromRgba(0xFF8CC152)},
        {QStringLiteral("aqua"), QColor::fromRgba(0xFF3BAFDA)},
        {QStringLiteral("blue"), QColor::fromRgba(0xFF4A89DC)},
        {QStringLiteral("lavander"), QColor::fromRgba(0xFF967ADC)},
        {QStringLiteral("pink"), QColor::fromRgba(0xFFD770AD)},
    };
    return value;
}

// Keys match exactly, including case: "blue" gives 0xFF4A89DC, while "Blue" or an empty key ends
// at the fallback.
QColor Global::styleColor(const QString& key)
{
    for (const auto& [name, color] : styles()) {
        if (name == key)
            return color;
    }
    return styles().front().second;
}
