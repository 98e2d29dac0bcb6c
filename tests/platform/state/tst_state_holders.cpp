/*
 * Tests state holders that publish synchronously (CounterCubit) and from coroutine event handlers
 * (StepBloc). The cubit tests record what the hook, the changed signal, listeners and watchers
 * receive, and in which order. The bloc tests need a running event loop, which QTRY_COMPARE
 * supplies while it polls, because a handler publishes or throws only after its timer fires.
 */
#include "platform/state/bloc.h"
#include "platform/state/cubit.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

class CounterCubit : public Cubit<int> {
  public:
    CounterCubit() : Cubit<int>(0) {}
    void set(int value) { emitState(value); }
    QList<QPair<int, int>> hookCalls;

  protected:
    void onChange(const int& previous, const int& next) override
    {
        hookCalls.append({previous, next});
    }
};

struct Step {
    int waitMs;
    int value;
    bool fail = false;
};

// Each event waits, then publishes its value (or throws).
class StepBloc : public Bloc<Step, int> {
  public:
    StepBloc() : Bloc<Step, int>(0) {}

  protected:
    // The step is taken by value so that it lives in the coroutine frame and is still valid after
    // the co_await.
    QCoro::Task<void> onEvent(Step step) override
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(step.waitMs);
        co_await timer;
        if (step.fail)
            throw std::runtime_error("handler failed");
        emitState(step.value);
    }
};

} // namespace

class TestStateHolders : public QObject {
    Q_OBJECT
  private slots:
    void cubitSkipsEqualStatesAndRunsTheHookBeforeViews()
    {
        CounterCubit cubit;
        int changes = 0;
        QList<QPair<int, int>> hookAtSignal;
        connect(&cubit, &StateHolder::changed, this, [&] {
            ++changes;
            // Copies the hook's record at each signal. After the last one it equals the full list
            // only if the hook for 1 to 2 had already run.
            hookAtSignal = cubit.hookCalls;
        });
        // Equals the initial state, so it counts as no change, like the repeated 1 below.
        cubit.set(0);
        cubit.set(1);
        cubit.set(1);
        cubit.set(2);
        QCOMPARE(changes, 2);
        QCOMPARE(cubit.hookCalls, (QList<QPair<int, int>>{{0, 1}, {1, 2}}));
        QCOMPARE(hookAtSignal, cubit.hookCalls);
    }

    void listenerSeesOnlyChangesAndWatcherStartsWithTheCurrentState()
    {
        CounterCubit cubit;
        // Set before anyone subscribes: the watcher still starts with 5, while the listener's
        // first entry is 5 to 6.
        cubit.set(5);
        QList<QPair<int, int>> listened;
        QList<int> watched;
        cubit.listen(this, [&](int previous, int next) { listened.append({previous, next}); });
        cubit.watch(this, [&](int state) { watched.append(state); });
        cubit.set(6);
        QCOMPARE(listened, (QList<QPair<int, int>>{{5, 6}}));
        QCOMPARE(watched, (QList<int>{5, 6}));
    }

    void aListenerThatPublishesDoesNotConfuseTheOthers()
    {
        CounterCubit cubit;
        cubit.listen(this, [&](int, int next) {
            // The guard ends the recursion: the nested set(2) calls this listener again with 2,
            // which publishes nothing.
            if (next == 1)
                cubit.set(2);
        });
        QList<QPair<int, int>> seen;
        cubit.listen(this, [&](int previous, int next) { seen.append({previous, next}); });
        cubit.set(1);
        QCOMPARE(cubit.state(), 2);
        // The second listener missed the intermediate 1 (published and
        // replaced before it ran) but never sees a step that did not happen.
        QCOMPARE(seen, (QList<QPair<int, int>>{{0, 2}}));
    }

    void blocHandlersInterleaveAndTheLastEmitWins()
    {
        StepBloc bloc;
        // The slower step goes in first, so the state runs 0, 2, 1. Handlers run one after another
        // would give 1, then 2, and the final comparison would fail.
        bloc.add({30, 1});
        bloc.add({0, 2});
        QCOMPARE(bloc.state(), 0); // both are waiting
        QTRY_COMPARE(bloc.state(), 2);
        QTRY_COMPARE(bloc.state(), 1);
    }

    void aHandlerExceptionReachesTheUncaughtErrorHandler()
    {
        int reported = 0;
        // The handler is set for StateHolder as a whole and captures a local by reference, so it
        // is replaced with an empty one before the test ends.
        StateHolder::setUncaughtErrorHandler([&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::runtime_error& e) {
                if (QByteArray(e.what()) == "handler failed")
                    ++reported;
            }
        });
        StepBloc bloc;
        bloc.add({0, 7, true});
        QTRY_COMPARE(reported, 1);
        // The throw comes before emitState, so 7 is never published.
        QCOMPARE(bloc.state(), 0);
        StateHolder::setUncaughtErrorHandler({});
    }
};

QTEST_GUILESS_MAIN(TestStateHolders)
#include "tst_state_holders.moc"
