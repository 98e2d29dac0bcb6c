#pragma once

#include <QChar>

// White space as ECMAScript's "\s" counts it: the patterns of the editor's
// marks are written in that sense. Qt's own "\s" (and QChar::isSpace) differ:
// they take U+0085 and miss U+FEFF.
constexpr bool isEcmaSpace(char16_t c) noexcept
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

constexpr bool isEcmaSpace(QChar c) noexcept
{
    return isEcmaSpace(c.unicode());
}
