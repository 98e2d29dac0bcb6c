#include "core/utils/word_count.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <QString>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PENMOOR_WORD_COUNT_AVX2 1
#include <immintrin.h>
#endif

namespace wordcount {
namespace {

enum Class : std::uint8_t { None, Word, CjkRunOfOne, CjkPerUnit };

constexpr bool within(char16_t u, char16_t lo, char16_t hi)
{
    return u >= lo && u <= hi;
}

constexpr Class classify(char16_t u)
{
    if (within(u, u'a', u'z') || within(u, u'A', u'Z') || within(u, u'0', u'9') || u == u'_' ||
        within(u, 0x0392, 0x03C9) || within(u, 0x0410, 0x04F9))
        return Word;
    if (within(u, 0x4E00, 0x9FFF) || within(u, 0xF900, 0xFAFF) || within(u, 0xAC00, 0xD7AF))
        return CjkPerUnit;
    if (within(u, 0x3400, 0x4DBF) || within(u, 0x3040, 0x309F))
        return CjkRunOfOne;
    return None;
}

} // namespace

qsizetype countPortable(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    qsizetype total = 0;
    while (p != end) {
        const Class c = classify(*p);
        if (c == None) {
            ++p;
        } else if (c == Word) {
            ++total;
            do
                ++p;
            while (p != end && classify(*p) == Word);
        } else {
            const char16_t* const start = p;
            do
                ++p;
            while (p != end && classify(*p) >= CjkRunOfOne);
            total += c == CjkPerUnit ? p - start : 1;
        }
    }
    return total;
}

#ifdef PENMOOR_WORD_COUNT_AVX2

namespace {

// Carried from one block of 64 units to the next.
struct BlockState {
    std::uint64_t lastWord = 0;    // the previous unit belongs to a Latin-like run
    std::uint64_t lastCjk = 0;     // the previous unit belongs to a CJK run
    std::uint64_t lastPerUnit = 0; // ... and that run counts per unit
};

// Lanes of 0xFFFF where lo <= u <= hi: (u - lo) saturating-minus (hi - lo) is
// zero exactly there. Returning the saturated difference lets several ranges
// be joined with a minimum before a single comparison.
__attribute__((target("avx2"))) inline __m256i distance(__m256i v, char16_t lo, char16_t hi)
{
    const __m256i shifted = _mm256_sub_epi16(v, _mm256_set1_epi16(static_cast<short>(lo)));
    return _mm256_subs_epu16(shifted, _mm256_set1_epi16(static_cast<short>(hi - lo)));
}

struct Masks16 {
    __m256i word, cjk, perUnit;
};

__attribute__((target("avx2"))) inline Masks16 classify16(__m256i v)
{
    const __m256i zero = _mm256_setzero_si256();
    // a..z and A..Z differ only in bit 0x20.
    const __m256i folded = _mm256_or_si256(v, _mm256_set1_epi16(0x20));
    __m256i w = distance(folded, u'a', u'z');
    w = _mm256_min_epu16(w, distance(v, u'0', u'9'));
    w = _mm256_min_epu16(w, distance(v, u'_', u'_'));
    w = _mm256_min_epu16(w, distance(v, 0x0392, 0x03C9));
    w = _mm256_min_epu16(w, distance(v, 0x0410, 0x04F9));

    __m256i h = distance(v, 0x4E00, 0x9FFF);
    h = _mm256_min_epu16(h, distance(v, 0xF900, 0xFAFF));
    h = _mm256_min_epu16(h, distance(v, 0xAC00, 0xD7AF));
    __m256i c = _mm256_min_epu16(h, distance(v, 0x3400, 0x4DBF));
    c = _mm256_min_epu16(c, distance(v, 0x3040, 0x309F));

    return {_mm256_cmpeq_epi16(w, zero), _mm256_cmpeq_epi16(c, zero), _mm256_cmpeq_epi16(h, zero)};
}

// Two vectors of 16-bit lane masks to 32 bits, one per unit, in text order.
__attribute__((target("avx2"))) inline std::uint64_t bits32(__m256i lo, __m256i hi)
{
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(lo, hi), 0xD8);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
}

__attribute__((target("avx2"))) inline qsizetype countBlock(const char16_t* p, BlockState& s)
{
    Masks16 m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = classify16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16 * i)));
    const std::uint64_t word = bits32(m[0].word, m[1].word) | bits32(m[2].word, m[3].word) << 32;
    const std::uint64_t cjk = bits32(m[0].cjk, m[1].cjk) | bits32(m[2].cjk, m[3].cjk) << 32;
    const std::uint64_t perUnit =
        bits32(m[0].perUnit, m[1].perUnit) | bits32(m[2].perUnit, m[3].perUnit) << 32;

    const std::uint64_t wordStarts = word & ~(word << 1 | s.lastWord);
    const std::uint64_t cjkStarts = cjk & ~(cjk << 1 | s.lastCjk);
    // A run that counts per unit is seeded at its start (or at bit 0 when it
    // goes on from the previous block). Adding the seed clears the run's bits
    // with the carry, so the cleared bits are exactly the run.
    const std::uint64_t seeds = (cjkStarts & perUnit) | (cjk & s.lastPerUnit);
    const std::uint64_t perUnitRuns = cjk & ~(cjk + seeds);

    s.lastWord = word >> 63;
    s.lastCjk = cjk >> 63;
    s.lastPerUnit = perUnitRuns >> 63;
    return std::popcount(wordStarts) + std::popcount(cjkStarts & ~perUnit) +
           std::popcount(perUnitRuns);
}

} // namespace

bool hasVectorized()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

qsizetype countVectorized(QStringView text)
{
    const char16_t* p = text.utf16();
    qsizetype left = text.size();
    BlockState state;
    qsizetype total = 0;
    for (; left >= 64; left -= 64, p += 64)
        total += countBlock(p, state);
    if (left > 0) {
        // U+0000 belongs to no run, so padding ends the last run as the end
        // of the text would.
        char16_t tail[64] = {};
        std::memcpy(tail, p, static_cast<size_t>(left) * sizeof(char16_t));
        total += countBlock(tail, state);
    }
    return total;
}

#else

bool hasVectorized()
{
    return false;
}

qsizetype countVectorized(QStringView text)
{
    return countPortable(text);
}

#endif

qsizetype count(QStringView text)
{
    return hasVectorized() ? countVectorized(text) : countPortable(text);
}

qsizetype countChange(QStringView text, qsizetype position, qsizetype removed,
                      QStringView inserted)
{
    // The pieces around the change reach from the unit after the last
    // separator before it to the first separator after it.
    qsizetype from = position;
    while (from > 0 && classify(text[from - 1].unicode()) != None)
        --from;
    qsizetype to = position + removed;
    while (to < text.size() && classify(text[to].unicode()) != None)
        ++to;
    const QStringView head = text.sliced(from, position - from);
    const QStringView tail = text.sliced(position + removed, to - position - removed);
    const qsizetype before = count(text.sliced(from, to - from));
    if (inserted.isEmpty() && (head.isEmpty() || tail.isEmpty()))
        return count(head.isEmpty() ? tail : head) - before;
    QString after;
    after.reserve(head.size() + inserted.size() + tail.size());
    after.append(head).append(inserted).append(tail);
    return count(after) - before;
}

} // namespace wordcount
