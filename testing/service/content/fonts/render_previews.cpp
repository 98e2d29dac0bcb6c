// Draws the preview picture of each font of this folder: the font's key in
// the font itself, black on a clear ground, 28 pixels high (the chooser shows
// it 14 high, sharp on a display of twice the density, and tints it to the
// theme's text colour). Built and run by render-previews.sh.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        const QString key = file.section(u'/', -1).section(QStringLiteral("-Regular.ttf"), 0, 0);
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            err << file << ": not a font\n";
            status = 1;
            continue;
        }
        QFont font(families.constFirst());
        font.setPixelSize(22);
        font.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics metrics(font);
        const int height = 28;
        const int width = metrics.horizontalAdvance(key) + 4;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int baseline = (height + metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(2, baseline, key);
        painter.end();
        const QString out = file.left(file.size() - 4) + QStringLiteral(".png");
        if (!image.save(out, "PNG", 9)) {
            err << out << ": not written\n";
            status = 1;
        }
    }
    return status;
}
