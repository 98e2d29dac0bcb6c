// The word count runs over the whole page on every keystroke. Measured on a
// 1 MiB page (UTF-16) of mixed Chinese, English, Japanese, Cyrillic, digits,
// punctuation and emoji, against a plain pass over the same buffer.

#include "core/utils/helper.h"
#include "core/utils/word_count.h"

#include <QRandomGenerator>
#include <QString>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr qsizetype kPageUnits = 512 * 1024; // 1 MiB of UTF-16

// The page is built once, on the first call, and every pass then reads this same buffer, so their
// times can be compared.
const QString& page()
{
    static const QString text = [] {
        const QStringList pieces = {
            QStringLiteral("他走进房间，看见桌上放着一封信。"),
            QStringLiteral("窗外下着雨，城市的灯光在水面上闪烁。"),
            QStringLiteral("The quick brown fox jumps over the lazy dog. "),
            QStringLiteral("Chapter 12: it's 3 o'clock, and nobody's home. "),
            QStringLiteral("今日はいい天気ですね。"),
            QStringLiteral("Привет, как дела? "),
            QStringLiteral("“你好”，她说，“version 2.0 已经发布了！”"),
            QStringLiteral("한국어 문장도 조금 있습니다. "),
            QStringLiteral("😀 ✓ — "),
            QStringLiteral("\n\n"),
        };
        // One weight per piece, in the same order; a piece added without its weight would never be
        // picked. They sum to 24.
        const int weights[] = {6, 6, 3, 2, 1, 1, 2, 1, 1, 1};
        // The fixed seed gives the same page in every run.
        QRandomGenerator random(7);
        QString out;
        // The last piece can overshoot the target by less than its own length, under 64 units, so
        // the buffer need not grow.
        out.reserve(kPageUnits + 64);
        const int total = std::accumulate(std::begin(weights), std::end(weights), 0);
        while (out.size() < kPageUnits) {
            int pick = random.bounded(total);
            qsizetype i = 0;
            // Walks the weights until pick falls inside one. A pick of 13 becomes 7, then 1, which
            // is below 3, so the third piece is taken. The highest pick, 23, ends at 0 on the last
            // piece.
            while (pick >= weights[i])
                pick -= weights[i++];
            out += pieces[i];
        }
        // The cut may fall inside a piece, even between the two halves of an emoji.
        out.truncate(kPageUnits);
        return out;
    }();
    return text;
}

quint64 sumCodeUnits(QStringView text)
{
    // Needs 64 bits: 524,288 units of up to 65,535 each can reach about 34 billion.
    quint64 sum = 0;
    for (const QChar c : text)
        sum += c.unicode();
    return sum;
}

template <typename Pass> void measure(benchmark::State& state, Pass pass)
{
    // Fetched before the loop, so building the page is not timed.
    const QString& text = page();
    for (auto _ : state)
        benchmark::DoNotOptimize(pass(text));
    // Two bytes per UTF-16 unit.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK_CAPTURE(measure, word_count, &Helper::wordCount)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(measure, word_count_portable, &wordcount::countPortable)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(measure, plain_pass, &sumCodeUnits)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::runRegistered(argc, argv))
        return 1;

    // The ratio, measured once more side by side in this run.
    const QString& text = page();
    const double count = benchsupport::medianMicros([&] { return Helper::wordCount(text); });
    const double portable =
        benchsupport::medianMicros([&] { return wordcount::countPortable(text); });
    const double baseline = benchsupport::medianMicros([&] { return sumCodeUnits(text); });
    std::printf("page: %lld UTF-16 units, %lld words (vectorised pass: %s)\n",
                static_cast<long long>(text.size()),
                static_cast<long long>(Helper::wordCount(text)),
                wordcount::hasVectorized() ? "yes" : "no");
    std::printf("median word count %.1f us, portable pass %.1f us, plain pass %.1f us\n", count,
                portable, baseline);
    // A ratio of 3.00 means the count takes three times as long as just reading the page.
    std::printf("ratio word count / plain pass: %.2f (portable %.2f)\n", count / baseline,
                portable / baseline);
    return 0;
}
