/*
 * Runs a text through four rewriting passes, for header lines, credentials, URLs and name-value
 * pairs, each fed the result of the one before. The passes share replaceEach(), which copies the
 * text between matches and lets a callback rewrite each match. isSecretName() decides which pairs
 * lose their value, while the other passes go by form alone. No state is kept between calls except
 * the compiled patterns.
 */
#include "core/utils/redact.h"

#include <QRegularExpression>

namespace redact {
namespace {

// Replaces each match of `pattern` with what `replace` makes of it.
template <typename Replace>
QString replaceEach(const QString& text, const QRegularExpression& pattern, Replace replace)
{
    QString out;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replace(m);
        last = m.capturedEnd();
    }
    // Each pattern here consumes at least one character, so 0 means that nothing matched.
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

QString scrubHeaders(const QString& text)
{
    // With the m option ^ and $ match at each line, so "Cookie: a=1; b=2" becomes "Cookie:
    // [redacted]" and the next line stays.
    static const QRegularExpression header(QStringLiteral(
        R"((?im)^([ \t]*(?:proxy-)?(?:authorization|cookie|set-cookie)[ \t]*:[ \t]*)(.+)$)"));
    return replaceEach(text, header, [](const QRegularExpressionMatch& m) {
        return m.captured(1) + kMark.toString();
    });
}

QString scrubCredentials(const QString& text)
{
    static const QRegularExpression scheme(
        QStringLiteral(R"(\b(Bearer|Basic)([ \t]+)(?!\[redacted\])[A-Za-z0-9._~+/=\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return replaceEach(text, scheme, [](const QRegularExpressionMatch& m) {
        return m.captured(1) + m.captured(2) + kMark.toString();
    });
}

// Separators and empty fields survive: "a=1&b=&c" becomes "a=[redacted]&b=&[redacted]". A field
// without "=" goes whole, since it may itself be a value.
QString scrubQuery(QStringView query)
{
    QString out;
    const auto fields = query.split(u'&');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u'&';
        const QStringView field = fields[i];
        const qsizetype eq = field.indexOf(u'=');
        if (eq >= 0) {
            out += field.left(eq + 1);
            if (eq + 1 < field.size())
                out += kMark;
        } else if (!field.isEmpty()) {
            out += kMark;
        }
    }
    return out;
}

QString scrubUrl(QStringView url)
{
    // Needs a "://" in the url, which the pattern in scrubUrls() guarantees.
    const qsizetype authorityStart = url.indexOf(u"://") + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < url.size() && url[authorityEnd] != u'/' && url[authorityEnd] != u'?' &&
           url[authorityEnd] != u'#')
        ++authorityEnd;

    QString out = url.left(authorityStart).toString();
    const QStringView authority = url.mid(authorityStart, authorityEnd - authorityStart);
    // The last "@" ends the user info, so a password holding one goes whole: "u:p@q@host" becomes
    // "[redacted]@host".
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        out += kMark;
        out += authority.mid(at);
    } else {
        out += authority;
    }

    const QStringView rest = url.mid(authorityEnd);
    const qsizetype query = rest.indexOf(u'?');
    if (query < 0)
        return out += rest;
    // Searching from the "?" keeps the length below from going negative. For "/x?a=1#top" query is
    // 2 and fragment 6, so "a=1" is scrubbed and "#top" kept.
    qsizetype fragment = rest.indexOf(u'#', query);
    if (fragment < 0)
        fragment = rest.size();
    out += rest.left(query + 1);
    out += scrubQuery(rest.mid(query + 1, fragment - query - 1));
    out += rest.mid(fragment);
    return out;
}

QString scrubUrls(const QString& text)
{
    // Stopping at quotes and backslashes keeps the end of a surrounding JSON string out of the
    // match.
    static const QRegularExpression url(
        QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>\\`]+)"));
    return replaceEach(text, url,
                       [](const QRegularExpressionMatch& m) { return scrubUrl(m.capturedView()); });
}

QString scrubMembers(const QString& text)
{
    // A name, bare or quoted (also inside JSON that was itself written into a
    // string, hence the optional backslash), then ":" or "=", then a value:
    // a quoted string or a bare run up to a separator. A mark left by an
    // earlier rule is taken whole, so that scrubbing again keeps it.
    static const QRegularExpression member(QStringLiteral(
        R"((\\?["']?)([A-Za-z_][A-Za-z0-9_\-]*)\1(\s*[:=]\s*))"
        R"((\[redacted\]|\\"(?:[^\\]|\\(?!"))*\\"|"(?:[^"\\]|\\.)*"|'[^']*'|[^\s&,;}\]"'<>\\]+))"));
    return replaceEach(text, member, [](const QRegularExpressionMatch& m) {
        const QStringView value = m.capturedView(4);
        // A value that already holds the mark stays, so a quoted "Bearer [redacted]" keeps its
        // scheme.
        if (!isSecretName(m.capturedView(2)) || value.contains(kMark))
            return m.captured(0);
        // The value's own quotes go back around the mark, escaped ones included, so quoted JSON
        // keeps its shape.
        QString quote;
        if (value.startsWith(u"\\\""))
            quote = QStringLiteral("\\\"");
        else if (value.startsWith(u'"') || value.startsWith(u'\''))
            quote = value.left(1).toString();
        return m.captured(1) + m.captured(2) + m.captured(1) + m.captured(3) + quote +
               kMark.toString() + quote;
    });
}

} // namespace

bool isSecretName(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    for (const QChar c : name) {
        // "access_token" and "Access-Token" both fold to "accesstoken". Entries in the two lists
        // below must therefore be lower case without "_" or "-".
        if (c != u'_' && c != u'-')
            folded += c.toLower();
    }
    static const QStringView suffixes[] = {u"token", u"password", u"passwd", u"secret", u"key"};
    for (const QStringView suffix : suffixes) {
        if (folded.endsWith(suffix))
            return true;
    }
    // These match whole names: as a suffix, "sign" would also catch "design".
    static const QStringView names[] = {u"sign",   u"signature",  u"authorization",
                                        u"cookie", u"setcookie",  u"proxyauthorization",
                                        u"pwd",    u"credentials"};
    for (const QStringView exact : names) {
        if (folded == exact)
            return true;
    }
    return false;
}

QString scrub(QStringView text)
{
    // Whole header lines first, so that their values are gone before the
    // pair rule would take only the first word of them.
    QString out = scrubHeaders(text.toString());
    // Must precede the pair rule, which would replace the bare word "Bearer" after
    // "authorization:" and leave the credentials behind it with no scheme to find them by.
    out = scrubCredentials(out);
    // The pair rule reads "https" as a name and the rest up to "&" as its value, so a first query
    // parameter depends on this pass.
    out = scrubUrls(out);
    return scrubMembers(out);
}

} // namespace redact
