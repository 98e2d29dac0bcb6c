// The coalesced save of the open page on its own, over a store of the test's
// that takes or refuses each save, and a clock the test moves: a machine so
// loaded that no timer fires is played by never running the event loop.
#include "app/features/writing/pending_page_save.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Saves {
    testsupport::ManualClock clock;
    QString text;
    QStringList saved;
    SaveOutcome answer = SaveOutcome::stored;
    int refused = 0;
    PendingPageSave pending{[this](PageUpdated edit) { return save(std::move(edit)); },
                            [](QCoro::Task<void> drain) { (void)drain; }};
    QObject editor;

    explicit Saves(int longestMs)
    {
        pending.setClock(clock);
        // The pause never ends within a test; the longest wait is the
        // deadline, and its timer never gets to fire (no event loop runs).
        pending.setWaits(3'600'000, longestMs);
        pending.attach(&editor, [this] {
            return std::optional<PageUpdated>(
                PageUpdated{.title = "t", .content = text, .pageId = "A"});
        });
    }

    QCoro::Task<SaveOutcome> save(PageUpdated edit)
    {
        if (answer != SaveOutcome::stored) {
            ++refused;
            co_return answer;
        }
        saved << edit.content;
        co_return SaveOutcome::stored;
    }

    // A key at `atMs` on the test's clock.
    void key(qint64 atMs, qint64& nowMs)
    {
        clock.advanceMs(atMs - nowMs);
        nowMs = atMs;
        text += QString::number(atMs) + u' ';
        pending.changed();
    }
};

QList<qint64> numbers(const QString& spaced)
{
    QList<qint64> out;
    for (const QString& part : spaced.split(u' ', Qt::SkipEmptyParts))
        out << part.toLongLong();
    return out;
}

} // namespace

class TestPendingPageSave : public QObject {
    Q_OBJECT

  private slots:
    void keysPastTheDeadlineStartTheSave_data();
    void keysPastTheDeadlineStartTheSave();
    void aRefusedSaveIsTriedAgainOnItsOwn_data();
    void aRefusedSaveIsTriedAgainOnItsOwn();
    void wordsTypedOnAfterARefusalStayStored_data();
    void wordsTypedOnAfterARefusalStayStored();
};

void TestPendingPageSave::keysPastTheDeadlineStartTheSave_data()
{
    QTest::addColumn<QString>("keys");
    // The last key of each text saved, in order.
    QTest::addColumn<QString>("savedAfter");
    QTest::newRow("steady keys: one save at the first key past 900 ms")
        << "0 300 600 899 900 1000 1500 1899 1900 1950"
        << "900 1900";
    QTest::newRow("a slow key after a long gap saves at once") << "0 2500 2600"
                                                               << "2500";
    QTest::newRow("keys within the deadline wait for the pause") << "0 100 450 899"
                                                                 << "";
    // The deadline counts from the first change the store lacks, not from
    // the last save: a key long after a save starts a fresh count.
    QTest::newRow("the count starts with the first unsaved key") << "0 950 5000 5800 5899 5900"
                                                                 << "950 5900";
}

void TestPendingPageSave::keysPastTheDeadlineStartTheSave()
{
    QFETCH(QString, keys);
    QFETCH(QString, savedAfter);
    Saves s(900);
    qint64 now = 0;
    QStringList expected;
    const QList<qint64> saveKeys = numbers(savedAfter);
    for (const qint64 at : numbers(keys)) {
        s.key(at, now);
        if (saveKeys.contains(at))
            expected << s.text;
    }
    QCOMPARE(s.saved, expected);
    // Whatever is left is stored by the next flush.
    testsupport::waitFor(s.pending.flush());
    QCOMPARE(s.saved.isEmpty() ? QString() : s.saved.last(), s.text);
}

void TestPendingPageSave::aRefusedSaveIsTriedAgainOnItsOwn_data()
{
    QTest::addColumn<int>("refusalValue");
    QTest::newRow("the disk is full") << int(SaveOutcome::diskFull);
    QTest::newRow("the folder is not writable") << int(SaveOutcome::notWritable);
    QTest::newRow("no reason given") << int(SaveOutcome::failed);
}

void TestPendingPageSave::aRefusedSaveIsTriedAgainOnItsOwn()
{
    QFETCH(int, refusalValue);
    const SaveOutcome refusal = SaveOutcome(refusalValue);
    Saves s(900);
    s.pending.setRetryWait(10);
    QSignalSpy trouble(&s.pending, &PendingPageSave::troubleChanged);
    s.answer = refusal;
    qint64 now = 0;
    s.key(0, now);
    testsupport::waitFor(s.pending.flush());
    QCOMPARE(s.pending.trouble(), refusal);
    QCOMPARE(trouble.size(), 1);
    QVERIFY(!s.pending.holdsEverything());
    QCOMPARE(s.pending.refused().size(), 1);
    QCOMPARE(s.pending.refused().first().content, s.text);

    // Still refused: tried again, and again, with no key; the trouble stays.
    const int before = s.refused;
    QTRY_VERIFY(s.refused >= before + 2);
    QCOMPARE(s.pending.trouble(), refusal);
    QCOMPARE(trouble.size(), 1);
    QVERIFY(s.saved.isEmpty());

    // Room again: the next retry stores the text, with no key, and the
    // trouble ends.
    s.answer = SaveOutcome::stored;
    QVERIFY(trouble.wait());
    QCOMPARE(s.pending.trouble(), SaveOutcome::stored);
    QCOMPARE(s.saved, QStringList{s.text});
    QVERIFY(s.pending.holdsEverything());
    QVERIFY(s.pending.refused().isEmpty());
}

void TestPendingPageSave::wordsTypedOnAfterARefusalStayStored_data()
{
    // Whether the refused save was the deadline's or a flush's (an export,
    // Sync To Cloud, another page opened).
    QTest::addColumn<bool>("flushed");
    QTest::addColumn<QString>("refusedWords");
    QTest::addColumn<QString>("typedOn");
    QTest::newRow("refused at the deadline")
        << false << u" and rose"_qs << u" then the tide turned\n她笑了 🌊"_qs;
    QTest::newRow("refused at a flush")
        << true << u" and rose"_qs << u" then the tide turned\n她笑了 🌊"_qs;
    QTest::newRow("a line break refused, one emoji typed on") << true << u"\n"_qs << u"🌊"_qs;
}

// The first key after a refusal tries the refused text again, and the store
// may take saves again before the words typed since are saved: they are
// stored then, and the older refused text is not tried again over them.
void TestPendingPageSave::wordsTypedOnAfterARefusalStayStored()
{
    QFETCH(bool, flushed);
    QFETCH(QString, refusedWords);
    QFETCH(QString, typedOn);
    Saves s(900);
    s.pending.setRetryWait(10);
    s.answer = SaveOutcome::diskFull;
    s.text = u"The tide rose"_qs;
    const auto type = [&s](const QString& keys) {
        for (const QChar c : keys) {
            s.text += c;
            s.pending.changed();
        }
    };
    type(refusedWords);
    if (flushed) {
        testsupport::waitFor(s.pending.flush());
    } else {
        s.clock.advanceMs(900);
        type(u" "_qs);
    }
    QVERIFY(s.refused > 0);
    QCOMPARE(s.pending.refused().size(), 1);
    const QString refusedText = s.text;
    const int refusedBefore = s.refused;

    // Typed on while the store still refuses: the first key tries the
    // refused text again, which the store refuses once more.
    type(typedOn);
    QCOMPARE(s.refused, refusedBefore + 1);
    QVERIFY(s.pending.isBusy());

    // Room again before the typing pauses; then the save of the words
    // typed on.
    s.answer = SaveOutcome::stored;
    testsupport::waitFor(s.pending.flush());
    QVERIFY(s.text != refusedText);
    QCOMPARE(s.saved, QStringList{s.text});
    QCOMPARE(s.pending.trouble(), SaveOutcome::stored);
    QVERIFY(s.pending.refused().isEmpty());
    QVERIFY(s.pending.holdsEverything());
    QVERIFY(s.pending.unheld().isEmpty());
}

QTEST_MAIN(TestPendingPageSave)
#include "tst_pending_page_save.moc"
