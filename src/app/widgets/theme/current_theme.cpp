/*
 * Keeps the one set of theme tokens in force: a new set is stored, then applied to the
 * application, then announced, so painters answering the signal read the new values.
 */
#include "app/widgets/theme/current_theme.h"

#include "app/widgets/theme/app_style.h"

#include <QApplication>

CurrentTheme* CurrentTheme::instance()
{
    static CurrentTheme* theme = new CurrentTheme;
    return theme;
}

const ThemeTokens& CurrentTheme::tokens()
{
    return instance()->_tokens;
}

void CurrentTheme::set(const ThemeTokens& tokens)
{
    CurrentTheme* self = instance();
    // The flag lets the first call through even when its tokens equal the light default, which
    // nothing has applied yet.
    if (self->_applied && self->_tokens == tokens)
        return;
    self->_tokens = tokens;
    self->_applied = true;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        AppStyle::apply(*app, tokens);
    emit self->changed();
}
