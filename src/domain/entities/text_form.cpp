/*
 * Builds the text piece by piece, each call returning the same object so that calls chain.
 */
#include "domain/entities/text_form.h"

TextForm& TextForm::raw(const char* name, const QString& value)
{
    // The separator goes before every field but the first, so none trails.
    if (!_first)
        _text += QStringLiteral(", ");
    _first = false;
    _text += QString::fromLatin1(name) + QStringLiteral(": ") + value;
    return *this;
}

TextForm& TextForm::hidden(const char* name)
{
    return raw(name, QStringLiteral("***"));
}
