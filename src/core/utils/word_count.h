#pragma once

#include <QStringView>

// The word count beside the editor runs over the whole page on every
// keystroke, so it is a single pass over the UTF-16 code units instead of a
// regular expression. A word is a longest run of one of two character sets:
//   - Latin letters, digits, "_", Greek U+0392..U+03C9 and Cyrillic U+0410..U+04F9;
//   - CJK U+4E00..U+9FFF, U+3400..U+4DBF, U+F900..U+FAFF, hiragana U+3040..U+309F
//     and Hangul U+AC00..U+D7AF.
// A run counts 1, except a run of the second set that begins with a unit at or
// above U+4E00, which counts one per code unit. Surrogates belong to neither
// set, so a character outside the BMP separates runs like any other.
namespace wordcount {

// Picks the vectorised pass when the processor has it.
qsizetype count(QStringView text);

// How the count of `text` changes when `removed` units at `position` give
// way to `inserted`; `text` is the text before the change. Only the runs the
// change touches are counted again: a unit of neither set ends every run,
// so the count of a text is the sum of the counts of its pieces between
// such units.
qsizetype countChange(QStringView text, qsizetype position, qsizetype removed,
                      QStringView inserted);

// Both passes are exposed so that tests hold each to the same results.
qsizetype countPortable(QStringView text);
bool hasVectorized();
qsizetype countVectorized(QStringView text); // only when hasVectorized()

} // namespace wordcount
