#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The interface's glyphs: our own small SVG drawings, tinted on request.
namespace Icons {

enum class Glyph {
    close,
    eye,
    eyeOff,
    lock,
    info,
    dot,
    person,
    edit,
    trash,
    exportFile,
    plus,
    sync,
    menu,
    more, // three dots in a column: a menu of further actions
    keyboard,
    history,
    search,
    download,
    upload,
    refresh,
    swap,
    zen,
    sound,
    // The sync control's states: a warning triangle, and a cloud with a tick.
    alert,
    cloudDone,
    clear, // a cross in a disc: empties a field
    chevronLeft,
    chevronRight,
    restore, // an arrow turning back round a clock
    flow,    // three waves: the zen panel's flow mode
    setting, // a gear
    monitor, // a screen on its stand: the system's preferences
    openExternal, // an arrow leaving a box: opens in the browser
    feedback, // a speech bubble
    notes, // a page of lines
    sun,
    moon,
};

// The glyph at `size` device-independent pixels in `color`.
QPixmap pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(Glyph glyph, const QColor& color, int size = 16);

} // namespace Icons
