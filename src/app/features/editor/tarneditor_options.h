#pragma once

#include <QString>

// How a page editor is made: by the writing screen for the open page, by the
// zen panel in zen mode.
struct TarneditorOptions {
    bool autoIndent = false;
    QString content;
    QString fontFamily = u"system"_qs;
    // "small", "medium", "large" or "extraLarge"; another key keeps Qt's size.
    QString fontSize = u"medium"_qs;
    bool isZenMode = false;
};
