#include "app/features/editor/text_rebase.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

// A stretch of the text the edits made: a stretch of the first text (from
// `start`, `length` long) or text an edit put in.
struct Piece {
    bool typed = false;
    qint64 start = 0;
    qint64 length = 0;
    QString text;

    qint64 size() const { return typed ? text.size() : length; }
};

// Builds changes of one text from a walk along it: what is skipped stays,
// what is removed or inserted at the walk's place joins the change there.
class ChangeBuilder {
  public:
    void skip(qint64 count) { _at += count; }
    void insert(QStringView text)
    {
        if (!text.isEmpty())
            _open().inserted += text;
    }
    void remove(QStringView text)
    {
        if (text.isEmpty())
            return;
        _open().removed += text;
        _at += text.size();
    }
    // Text that stays, taken into the change under way (a spanned step).
    void keep(QStringView text)
    {
        if (text.isEmpty())
            return;
        TextDifference& change = _open();
        change.removed += text;
        change.inserted += text;
        _at += text.size();
    }
    TextChanges take()
    {
        _changes.removeIf([](const TextDifference& c) { return c.isEmpty(); });
        return std::move(_changes);
    }

  private:
    TextDifference& _open()
    {
        if (_changes.isEmpty() || _changes.last().position + _changes.last().removed.size() != _at)
            _changes.append(TextDifference{.position = int(_at)});
        return _changes.last();
    }

    TextChanges _changes;
    qint64 _at = 0;
};

// A stretch of `before` (from a to aEnd) that gives way to one of `after`.
struct Hunk {
    qsizetype a = 0;
    qsizetype aEnd = 0;
    qsizetype b = 0;
    qsizetype bEnd = 0;
};

// The stretches in which `a` and `b` differ, for a shortest way from one to
// the other (Myers' greedy walk over the diagonals); none when that takes
// more than `budget` steps of the walk.
std::optional<std::vector<Hunk>> hunksOf(QStringView a, QStringView b, qint64 budget)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    const qsizetype most = n + m;
    std::vector<qsizetype> v(std::size_t(2 * most + 3), 0);
    const qsizetype off = most + 1;
    // The furthest reach of each diagonal after each round, for the way back.
    std::vector<std::vector<qsizetype>> rounds;
    qint64 spent = 0;
    qsizetype found = -1;
    for (qsizetype d = 0; d <= most && found < 0; ++d) {
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1]))
                              ? v[off + k + 1]
                              : v[off + k - 1] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[off + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        rounds.emplace_back(v.begin() + off - d, v.begin() + off + d + 1);
        spent += most;
        if (found < 0 && spent > budget)
            return std::nullopt;
    }
    // Back from the end: each round's one step and the stretch alike before it.
    std::vector<Hunk> hunks;
    qsizetype x = n;
    qsizetype y = m;
    const auto take = [&hunks](qsizetype a, qsizetype b, bool fromA) {
        if (!hunks.empty() && hunks.back().a == a + (fromA ? 1 : 0) &&
            hunks.back().b == b + (fromA ? 0 : 1)) {
            hunks.back().a = a;
            hunks.back().b = b;
        } else {
            hunks.push_back(
                Hunk{.a = a, .aEnd = a + (fromA ? 1 : 0), .b = b, .bEnd = b + (fromA ? 0 : 1)});
        }
    };
    for (qsizetype d = found; d > 0; --d) {
        const std::vector<qsizetype>& before = rounds[std::size_t(d - 1)];
        const auto reach = [&](qsizetype k) { return before[std::size_t(k + d - 1)]; };
        const qsizetype k = x - y;
        const bool down = k == -d || (k != d && reach(k - 1) < reach(k + 1));
        const qsizetype fromK = down ? k + 1 : k - 1;
        const qsizetype fromX = reach(fromK);
        const qsizetype fromY = fromX - fromK;
        // The step: a character of `b` put in, or one of `a` taken out.
        take(fromX, fromY, !down);
        x = fromX;
        y = fromY;
    }
    std::reverse(hunks.begin(), hunks.end());
    return hunks;
}

bool isBreak(QChar c)
{
    return c.isSpace();
}

// A stretch that only one of the texts has can often stand a few
// characters further on or back (the characters it passes are the same as
// its own at its other end): it goes where it starts or ends a word, and
// joins the change before it where it can, so that the other machine's word
// is one insertion, not a letter here and the rest further on.
void slideToWordEdges(std::vector<Hunk>& hunks, QStringView a, QStringView b)
{
    for (std::size_t i = 0; i < hunks.size(); ++i) {
        Hunk& hunk = hunks[i];
        const bool inserted = hunk.a == hunk.aEnd;
        if (inserted == (hunk.b == hunk.bEnd))
            continue; // a change of both, or nothing
        // The text the stretch is in, and the stretch there.
        const QStringView text = inserted ? b : a;
        qsizetype& start = inserted ? hunk.b : hunk.a;
        qsizetype& end = inserted ? hunk.bEnd : hunk.aEnd;
        const qsizetype low = i > 0 ? (inserted ? hunks[i - 1].bEnd : hunks[i - 1].aEnd) : 0;
        const qsizetype high =
            i + 1 < hunks.size() ? (inserted ? hunks[i + 1].b : hunks[i + 1].a) : text.size();
        const auto splitsPair = [&](qsizetype at) {
            return at > 0 && at < text.size() && text[at].isLowSurrogate();
        };
        const auto score = [&](qsizetype from, qsizetype to) {
            int points = 0;
            if (from == 0 || isBreak(text[from - 1]) || isBreak(text[from]))
                ++points;
            if (to == text.size() || isBreak(text[to]) || isBreak(text[to - 1]))
                ++points;
            if (from == low && i > 0)
                points += 2;
            // A word taken out with the break before it, so that a caret
            // after the word before stays after that word.
            if (!inserted && isBreak(text[from]) && (to == text.size() || isBreak(text[to])))
                ++points;
            if (splitsPair(from) || splitsPair(to))
                points -= 10;
            return points;
        };
        qsizetype bestShift = 0;
        int best = score(start, end);
        for (qsizetype shift = 1; start - shift >= low && text[start - shift] == text[end - shift];
             ++shift)
            if (const int points = score(start - shift, end - shift); points > best) {
                best = points;
                bestShift = -shift;
            }
        for (qsizetype shift = 1; end + shift <= high && text[start + shift - 1] == text[end + shift - 1];
             ++shift)
            if (const int points = score(start + shift, end + shift); points > best) {
                best = points;
                bestShift = shift;
            }
        start += bestShift;
        end += bestShift;
        (inserted ? hunk.a : hunk.b) += bestShift;
        (inserted ? hunk.aEnd : hunk.bEnd) += bestShift;
    }
    // Stretches that now touch are one change.
    std::vector<Hunk> joined;
    for (const Hunk& hunk : hunks) {
        if (!joined.empty() && joined.back().aEnd == hunk.a && joined.back().bEnd == hunk.b) {
            joined.back().aEnd = hunk.aEnd;
            joined.back().bEnd = hunk.bEnd;
        } else {
            joined.push_back(hunk);
        }
    }
    hunks = std::move(joined);
}

// The changes of `before` into `after`: where they differ, as a shortest
// way from one to the other finds it, so that what the other machine added
// in two places is two insertions around the words it kept. Stretches alike
// of a character or two between changes join them (words that share letters
// give such matches everywhere), and no change splits a surrogate pair.
TextChanges differences(const QString& before, const QString& after)
{
    const TextDifference plain = differenceOf(before, after);
    if (plain.isEmpty())
        return {};
    TextDifference outer = plain;
    // The common start and end are cut off for speed only: a few characters
    // of each stay in, so that the walk decides where the changes stand
    // among letters that they share with the text around them.
    constexpr qsizetype kMargin = 64;
    qsizetype lead = std::min<qsizetype>(kMargin, outer.position);
    if (lead > 0 && lead < outer.position && before.at(outer.position - lead).isLowSurrogate())
        ++lead;
    const qsizetype beforeEnd = outer.position + outer.removed.size();
    qsizetype tail = std::min<qsizetype>(kMargin, before.size() - beforeEnd);
    if (tail > 0 && beforeEnd + tail < before.size() &&
        before.at(beforeEnd + tail).isLowSurrogate())
        ++tail;
    const qsizetype afterEnd = outer.position + outer.inserted.size();
    outer.position -= int(lead);
    outer.removed = before.mid(outer.position, outer.removed.size() + lead + tail);
    outer.inserted = after.mid(outer.position, afterEnd - outer.position + tail);
    const QStringView a(outer.removed);
    const QStringView b(outer.inserted);
    // A text written over as a whole costs the walk the most: one change then.
    constexpr qint64 kBudget = 40'000'000;
    const std::optional<std::vector<Hunk>> found =
        a.isEmpty() || b.isEmpty() ? std::nullopt : hunksOf(a, b, kBudget);
    if (!found)
        return {plain};
    std::vector<Hunk> slid = *found;
    slideToWordEdges(slid, a, b);
    std::vector<Hunk> hunks;
    for (Hunk hunk : slid) {
        // A pair cut at either end: the change takes the whole of it.
        while ((hunk.a > 0 && hunk.a < a.size() && a[hunk.a].isLowSurrogate()) ||
               (hunk.b > 0 && hunk.b < b.size() && b[hunk.b].isLowSurrogate())) {
            --hunk.a;
            --hunk.b;
        }
        while ((hunk.aEnd < a.size() && a[hunk.aEnd].isLowSurrogate()) ||
               (hunk.bEnd < b.size() && b[hunk.bEnd].isLowSurrogate())) {
            ++hunk.aEnd;
            ++hunk.bEnd;
        }
        if (!hunks.empty() && hunk.a <= hunks.back().aEnd) {
            hunks.back().aEnd = std::max(hunks.back().aEnd, hunk.aEnd);
            hunks.back().bEnd = std::max(hunks.back().bEnd, hunk.bEnd);
        } else {
            hunks.push_back(hunk);
        }
    }
    // A stretch alike between two changes, no longer than either of them and
    // no word of its own, is a chance match of shared letters: the changes
    // around it are one. (Else a key typed after the last letter of a word
    // the other machine wrote over sticks to a letter of its new word.)
    const auto isWord = [&](qsizetype from, qsizetype to) {
        return (from == 0 || isBreak(a[from - 1])) && (to == a.size() || isBreak(a[to]));
    };
    const auto size = [](const Hunk& h) { return std::max(h.aEnd - h.a, h.bEnd - h.b); };
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 1; i < hunks.size(); ++i) {
            Hunk& before = hunks[i - 1];
            const Hunk& after = hunks[i];
            const qsizetype alike = after.a - before.aEnd;
            if (alike <= size(before) && alike <= size(after) && !isWord(before.aEnd, after.a)) {
                before.aEnd = after.aEnd;
                before.bEnd = after.bEnd;
                hunks.erase(hunks.begin() + qsizetype(i));
                joined = true;
                break;
            }
        }
    }
    TextChanges changes;
    for (const Hunk& hunk : hunks)
        changes.append(TextDifference{.position = outer.position + int(hunk.a),
                                      .removed = a.sliced(hunk.a, hunk.aEnd - hunk.a).toString(),
                                      .inserted = b.sliced(hunk.b, hunk.bEnd - hunk.b).toString()});
    return changes;
}

} // namespace

TextChanges composed(const QList<TextDifference>& edits)
{
    // The first text is as long as it is: its last piece reaches far enough.
    constexpr qint64 kRest = std::numeric_limits<int>::max();
    std::vector<Piece> pieces{Piece{.start = 0, .length = kRest}};
    // What the edits took out of the first text, by where it stood there.
    std::map<qint64, QString> taken;
    for (const TextDifference& edit : edits) {
        // The piece the edit starts in, split there.
        qint64 at = 0;
        std::size_t i = 0;
        while (i < pieces.size() && at + pieces[i].size() <= edit.position) {
            at += pieces[i].size();
            ++i;
        }
        if (i < pieces.size() && at < edit.position) {
            Piece& piece = pieces[i];
            const qint64 cut = edit.position - at;
            Piece rest = piece;
            if (piece.typed) {
                rest.text = piece.text.mid(cut);
                piece.text.truncate(cut);
            } else {
                rest.start += cut;
                rest.length -= cut;
                piece.length = cut;
            }
            pieces.insert(pieces.begin() + qsizetype(i) + 1, rest);
            ++i;
        }
        // What it removes, piece by piece.
        qint64 left = edit.removed.size();
        qint64 read = 0;
        while (left > 0 && i < pieces.size()) {
            Piece& piece = pieces[i];
            const qint64 part = std::min(left, piece.size());
            if (!piece.typed)
                taken[piece.start] = edit.removed.mid(read, part);
            if (part == piece.size()) {
                pieces.erase(pieces.begin() + qsizetype(i));
            } else if (piece.typed) {
                piece.text.remove(0, part);
            } else {
                piece.start += part;
                piece.length -= part;
            }
            left -= part;
            read += part;
        }
        if (edit.inserted.isEmpty())
            continue;
        if (i > 0 && pieces[i - 1].typed)
            pieces[i - 1].text += edit.inserted;
        else if (i < pieces.size() && pieces[i].typed)
            pieces[i].text.prepend(edit.inserted);
        else
            pieces.insert(pieces.begin() + qsizetype(i),
                          Piece{.typed = true, .text = edit.inserted});
    }
    // Between two stretches of the first text that stay: what went of it
    // and what came in its place.
    TextChanges changes;
    qint64 kept = 0;
    QString inserted;
    for (const Piece& piece : pieces) {
        if (piece.typed) {
            inserted += piece.text;
            continue;
        }
        if (piece.start > kept || !inserted.isEmpty()) {
            QString removed;
            for (auto it = taken.lower_bound(kept); it != taken.end() && it->first < piece.start;
                 ++it)
                removed += it->second;
            changes.append(TextDifference{
                .position = int(kept), .removed = removed, .inserted = std::move(inserted)});
            inserted.clear();
        }
        kept = piece.start + piece.length;
    }
    return changes;
}

QString applied(const QString& text, const TextChanges& changes)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (const TextDifference& change : changes) {
        out += QStringView(text).sliced(from, change.position - from);
        out += change.inserted;
        from = change.position + change.removed.size();
    }
    out += QStringView(text).sliced(from);
    return out;
}

QString unapplied(const QString& text, const TextChanges& changes)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    qsizetype shift = 0;
    for (const TextDifference& change : changes) {
        const qsizetype at = change.position + shift;
        out += QStringView(text).sliced(from, at - from);
        out += change.removed;
        from = at + change.inserted.size();
        shift += change.inserted.size() - change.removed.size();
    }
    out += QStringView(text).sliced(from);
    return out;
}

QList<TextDifference> asEdits(const TextChanges& changes)
{
    QList<TextDifference> edits(changes.crbegin(), changes.crend());
    return edits;
}

int positionAfter(const TextChanges& changes, int position)
{
    int shift = 0;
    for (const TextDifference& change : changes) {
        if (position <= change.position)
            break;
        const int end = change.position + int(change.removed.size());
        if (position < end)
            return change.position + shift + int(change.inserted.size());
        shift += int(change.inserted.size()) - int(change.removed.size());
    }
    return position + shift;
}

TransformedChanges transformed(const TextChanges& first, const TextChanges& second, bool spanFirst)
{
    // One walk along the common text. `a` and `b` are the next changes of
    // each; `inA`/`inB`: the walk is inside their removed stretch.
    ChangeBuilder firstOut;  // on the text `second` made
    ChangeBuilder secondOut; // on the text `first` made
    qsizetype a = 0;
    qsizetype b = 0;
    bool inA = false;
    bool inB = false;
    qint64 at = 0;
    constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    const auto endOf = [](const TextDifference& c) { return c.position + c.removed.size(); };
    while (a < first.size() || b < second.size()) {
        const qint64 nextA = a < first.size() ? (inA ? endOf(first[a]) : first[a].position) : kNone;
        const qint64 nextB =
            b < second.size() ? (inB ? endOf(second[b]) : second[b].position) : kNone;
        const qint64 next = std::min(nextA, nextB);
        if (next < at)
            break; // not changes of one text in order
        if (next > at) {
            const qint64 count = next - at;
            if (!inA && !inB) {
                firstOut.skip(count);
                secondOut.skip(count);
            } else if (inA && !inB) {
                // Still in the text `second` made: `first` takes it out there.
                firstOut.remove(
                    QStringView(first[a].removed).sliced(at - first[a].position, count));
            } else if (!inA && inB) {
                secondOut.remove(
                    QStringView(second[b].removed).sliced(at - second[b].position, count));
            }
            at = next;
        }
        if (inA && endOf(first[a]) == at) {
            inA = false;
            ++a;
        }
        if (inB && endOf(second[b]) == at) {
            inB = false;
            ++b;
        }
        const bool startsA = !inA && a < first.size() && first[a].position == at;
        const bool startsB = !inB && b < second.size() && second[b].position == at;
        const bool aGoesOn = inA || (startsA && !first[a].removed.isEmpty());
        if (startsA) {
            firstOut.insert(first[a].inserted);
            secondOut.skip(first[a].inserted.size());
        }
        if (startsB) {
            if (spanFirst && aGoesOn)
                firstOut.keep(second[b].inserted);
            else
                firstOut.skip(second[b].inserted.size());
            secondOut.insert(second[b].inserted);
        }
        if (startsA) {
            if (first[a].removed.isEmpty())
                ++a;
            else
                inA = true;
        }
        if (startsB) {
            if (second[b].removed.isEmpty())
                ++b;
            else
                inB = true;
        }
    }
    return {.first = firstOut.take(), .second = secondOut.take()};
}

Rebase rebased(const QString& edited, const QList<TextDifference>& edits, const QString& pulled)
{
    const TextChanges mine = composed(edits);
    const QString base = unapplied(edited, mine);
    const TextChanges theirs = differences(base, pulled);
    TransformedChanges carried = transformed(mine, theirs);
    return {.onEdited = std::move(carried.second), .onPulled = std::move(carried.first)};
}
