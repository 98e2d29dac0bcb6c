/*
 * Turns a glyph into a tinted pixmap or icon. svgBody() holds the drawings as bare SVG elements;
 * Icons::pixmap() wraps one in a 24 x 24 view box, writes the colour into its text and has
 * QSvgRenderer paint it into a transparent pixmap. Icons::icon() does this for two pixel
 * densities. Nothing is kept between calls, so each call parses and draws its SVG anew, and code
 * that paints often does better to hold on to the result.
 */
#include "app/widgets/painting/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Each drawing is on a 24 x 24 grid, stroked or filled in "currentColor".
const char* svgBody(Icons::Glyph glyph)
{
    using G = Icons::Glyph;
    // With no default case, a compiler that checks enum switches can point out a new glyph that
    // has no drawing. A new drawing must spell its paint as currentColor exactly, since pixmap()
    // finds it by that text.
    switch (glyph) {
    // The strokes run from 6 to 18 and their round caps add half the stroke width, 1 unit, at each
    // end, so the cross covers 5 to 19 of the grid.
    case G::close:
        return R"(<path d="M6 6 18 18M18 6 6 18" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::eye:
        return R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/><circle cx="12" cy="12" r="3" fill="currentColor"/>)";
    // The outline is the same path as that of the open eye, so that the picture does not jump when
    // one replaces the other; change both together.
    case G::eyeOff:
        return R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/><path d="M4 20 20 4" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    // The shackle starts and ends at y 10, the top edge of the body, so that the two parts join
    // without a gap.
    case G::lock:
        return R"(<rect x="5" y="10" width="14" height="10" rx="2" fill="currentColor"/><path d="M8 10V7a4 4 0 0 1 8 0v3" fill="none" stroke="currentColor" stroke-width="2"/>)";
    case G::info:
        return R"(<circle cx="12" cy="12" r="9" fill="none" stroke="currentColor" stroke-width="2"/><path d="M12 11v6" stroke="currentColor" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="7.5" r="1.3" fill="currentColor"/>)";
    case G::dot:
        return R"(<circle cx="12" cy="12" r="8" fill="currentColor"/>)";
    case G::person:
        return R"(<circle cx="12" cy="8" r="4" fill="currentColor"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7z" fill="currentColor"/>)";
    case G::edit:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/>)";
    case G::trash:
        return R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/>)";
    case G::exportFile:
        return R"(<path d="M12 3v12M7 8l5-5 5 5M5 14v6h14v-6" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::plus:
        return R"(<path d="M12 5v14M5 12h14" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    // The second arc and arrowhead are the first ones turned by half a circle about (12, 12): the
    // start (20, 11) becomes (4, 13). Keep the pairs matched when changing one.
    case G::sync:
        return R"(<path d="M20 11a8 8 0 0 0-14.3-4.3M4 13a8 8 0 0 0 14.3 4.3" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/><path d="M5 3v4h4M19 21v-4h-4" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::menu:
        return R"(<path d="M4 6h16M4 12h16M4 18h16" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    // The discs stand 6.5 units apart and are 4 wide, which leaves gaps of 2.5 between them.
    case G::more:
        return R"(<circle cx="12" cy="5.5" r="2" fill="currentColor"/><circle cx="12" cy="12" r="2" fill="currentColor"/><circle cx="12" cy="18.5" r="2" fill="currentColor"/>)";
    case G::keyboard:
        return R"(<rect x="2.5" y="6" width="19" height="12" rx="2" fill="none" stroke="currentColor" stroke-width="2"/><path d="M6 10h1M9.5 10h1M13 10h1M16.5 10h1M6 13.5h1M17 13.5h1M9 14.5h6" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::history:
        return R"(<circle cx="12" cy="12" r="9" fill="none" stroke="currentColor" stroke-width="2"/><path d="M12 7v5l3 3" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::search:
        return R"(<circle cx="10.5" cy="10.5" r="6.5" fill="none" stroke="currentColor" stroke-width="2"/><path d="M15.5 15.5 21 21" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::download:
        return R"(<path d="M12 4v11M7 10l5 5 5-5M5 20h14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::upload:
        return R"(<path d="M12 15V4M7 9l5-5 5 5M5 20h14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    // The arc's two flags of 1 make it go the long way round, clockwise from (19, 12) to (16.9,
    // 7). The gap of about 45 degrees left at the upper right holds the arrowhead.
    case G::refresh:
        return R"(<path d="M19 12a7 7 0 1 1-2.1-5" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/><path d="M18 3v4h-4" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::swap:
        return R"(<path d="M4 8h14M14 4l4 4-4 4M20 16H6M10 12l-4 4 4 4" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::zen:
        return R"(<path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::sound:
        return R"(<path d="M9 18V6l10-2v12" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/><circle cx="6.5" cy="18" r="2.5" fill="currentColor"/><circle cx="16.5" cy="16" r="2.5" fill="currentColor"/>)";
    case G::alert:
        return R"(<path d="M12 3 22 20H2z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/><path d="M12 9v5" stroke="currentColor" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="17" r="1.3" fill="currentColor"/>)";
    case G::cloudDone:
        return R"(<path d="M7 19a5 5 0 0 1-.6-10A6.5 6.5 0 0 1 19 10.5a4.3 4.3 0 0 1-1 8.5z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/><path d="M9 14l2 2 4-4" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::clear:
        return R"(<circle cx="12" cy="12" r="9" fill="none" stroke="currentColor" stroke-width="2"/><path d="M9 9l6 6M15 9l-6 6" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    // A mirror image of the right chevron about x 12: the points at 15 and 8 here are at 9 and 16
    // there.
    case G::chevronLeft:
        return R"(<path d="M15 5l-7 7 7 7" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::chevronRight:
        return R"(<path d="M9 5l7 7-7 7" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::restore:
        return R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/><path d="M6 3v4h4M12 8v4l3 2" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case G::flow:
        return R"(<path d="M3 7c3-2.7 6-2.7 9 0s6 2.7 9 0M3 12c3-2.7 6-2.7 9 0s6 2.7 9 0M3 17c3-2.7 6-2.7 9 0s6 2.7 9 0" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    // The spokes end 6.5 units from the centre, on the middle of the ring's stroke, so they grow
    // out of the ring. The slanting ones do too: from 7.4 to 12 is 4.6 on both axes, about 6.5
    // along the diagonal.
    case G::setting:
        return R"(<circle cx="12" cy="12" r="3" fill="none" stroke="currentColor" stroke-width="2"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1" stroke="currentColor" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="12" r="6.5" fill="none" stroke="currentColor" stroke-width="2"/>)";
    case G::monitor:
        return R"(<rect x="3" y="4" width="18" height="12" rx="2" fill="none" stroke="currentColor" stroke-width="2"/><path d="M9 20h6M12 16v4" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::openExternal:
        return R"(<path d="M14 4h6v6M20 4l-9 9" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::feedback:
        return R"(<path d="M4 5h16v11H9l-5 4z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/><path d="M8 9h8M8 12h5" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::notes:
        return R"(<path d="M6 3h9l4 4v14H6z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"/><path d="M9 11h7M9 15h7" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    // The rays begin 7.5 units from the centre and the disc ends at 4; less 1 unit of round cap, a
    // clear gap of 2.5 remains.
    case G::sun:
        return R"(<circle cx="12" cy="12" r="4" fill="currentColor"/><path d="M12 2v2.5M12 19.5V22M2 12h2.5M19.5 12H22M4.9 4.9l1.8 1.8M17.3 17.3l1.8 1.8M4.9 19.1l1.8-1.8M17.3 6.7l1.8-1.8" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)";
    case G::moon:
        return R"(<path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z" fill="currentColor"/>)";
    }
    // Reached only by a value that is none of the enumerators, as each of them has its case above.
    return "";
}

} // namespace

// Draws at the full pixel size and marks the density afterwards: size 16 at a ratio of 2 gives a
// 32 x 32 pixel picture that is laid out as 16 x 16.
QPixmap Icons::pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio)
{
    // The colour goes in as #rrggbb, without its alpha, both on the root element and in place of
    // each currentColor in the body.
    const QByteArray svg =
        QByteArrayLiteral(
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" color=")") +
        color.name(QColor::HexRgb).toLatin1() + QByteArrayLiteral(R"(">)") +
        QByteArray(svgBody(glyph)).replace("currentColor", color.name(QColor::HexRgb).toLatin1()) +
        QByteArrayLiteral("</svg>");
    QSvgRenderer renderer(svg);
    QPixmap result(QSize(size, size) * devicePixelRatio);
    // A new pixmap's content is undefined, so it must be cleared before the glyph is drawn over
    // it.
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        // Puts back the alpha that the #rrggbb form dropped: a colour with alpha 128 is drawn at
        // about half opacity.
        painter.setOpacity(color.alphaF());
        renderer.render(&painter);
    }
    // Set only after the drawing, so that the renderer fills the pixmap in plain device pixels;
    // the block above has ended the painter by then.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// Holds the glyph at ratios 1 and 2, so a size of 16 gives pictures of 16 and 32 pixels, and Qt
// picks the one that suits the screen. The colour is fixed here: a change of theme needs a new
// icon.
QIcon Icons::icon(Glyph glyph, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(glyph, color, size, 1.0));
    icon.addPixmap(pixmap(glyph, color, size, 2.0));
    return icon;
}
