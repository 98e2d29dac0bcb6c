#pragma once

// The two generated 1 MB pages of the editor benchmarks (1,000,000 UTF-16
// units in 5,000 paragraphs): mixed Chinese and English with marks, and
// Chinese with no ASCII space and a "#" near the start, whose hashtag stays
// open to the end.

#include <QString>
#include <QStringList>

namespace benchsupport {

// A writer's page of about `units` UTF-16 units: paragraphs of 199 letters.
inline QString pageOf(qsizetype units)
{
    QString text;
    text.reserve(units);
    for (int p = 0; text.size() + 200 <= units; ++p) {
        if (!text.isEmpty())
            text += u'\n';
        text += QString(199, QChar(u'a' + p % 26));
    }
    return text;
}

constexpr int kPageParagraphs = 5000;
constexpr int kPageUnits = 1'000'000;

inline QString generatePage(const QStringList& pieces, const QString& start)
{
    QString out = start;
    out.reserve(kPageUnits + 256);
    const int perParagraph = kPageUnits / kPageParagraphs - 1;
    int piece = 0;
    for (int p = 0; p < kPageParagraphs; ++p) {
        QString paragraph;
        while (paragraph.size() < perParagraph)
            paragraph += pieces[piece++ % pieces.size()];
        paragraph.truncate(perParagraph);
        out += paragraph;
        if (p + 1 < kPageParagraphs)
            out += u'\n';
    }
    return out;
}

inline const QString& mixedPage()
{
    static const QString text = generatePage(
        {u"他走进房间，看见桌上放着一封信。"_qs,
         u"The quick brown fox jumps over the lazy dog. "_qs,
         u"窗外下着雨，**城市的灯光**在水面上闪烁。"_qs, u"#chapter one and ~~two~~ "_qs,
         u"![cat](https://img.example.com/cat.png) "_qs, u"她说：“我们明天再见。” "_qs},
        QString());
    return text;
}

inline const QString& chinesePage()
{
    static const QString text =
        generatePage({u"他走进房间，看见桌上放着一封信。"_qs,
                      u"窗外下着雨，城市的灯光在水面上闪烁。"_qs, u"她说：“我们明天再见。”"_qs},
                     u"#开头"_qs);
    return text;
}

} // namespace benchsupport
