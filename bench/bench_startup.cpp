// Start-up to the first route for a signed-in user with 10,000 pages of 2 KB,
// offline (no request), against opening the same database and reading the
// same profile directly.

#include "app/app/bootstrap.h"
#include "app/core/desktop/browser.h"
#include "app/core/desktop/system_appearance.h"
#include "app/core/network/connectivity.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/features/font/font_registry.h"
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/local_database.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/reposities/profile_reposity_impl.h"
#include "platform/dialogs/open_file_dialog.h"
#include "platform/locator/service_locator.h"
#include "platform/secrets/memory_secret_store.h"

#include "bench_machine.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace benchmachine;

// One signed-in data folder, filled once and shared by both measurements. Each opens it afresh and
// lets go of it before returning, so the two can alternate on the same files.
struct Machine {
    QTemporaryDir dir;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    QString folder() const { return dir.path() + QStringLiteral("/data"); }

    Machine()
    {
        // Moves the working directory of the whole process, so relative paths resolve inside the
        // temporary folder from here on.
        QDir::setCurrent(dir.path());
        writeSignedIn(folder(), *secrets);
    }

    BootstrapPlatform platform() { return platformWith(secrets); }

    // Start-up as the program runs it, to the first route; the teardown is
    // not counted.
    double startUpMicros()
    {
        // The clock starts before the Bootstrap is built, so its constructor and the making of the
        // platform count too.
        const auto start = std::chrono::steady_clock::now();
        Bootstrap bootstrap(platform());
        QCoro::waitFor(bootstrap.init());
        auto& router = ServiceLocator::instance().get<BeamerDelegates>();
        router.start();
        // Taken before the route check, the pending events and the reset, which therefore add
        // nothing to the figure.
        const double micros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        if (router.currentLocation() != u"/writing")
            std::fprintf(stderr, "unexpected first route %s\n",
                         qPrintable(router.currentLocation()));
        // Let the profile store started without waiting finish first.
        QCoreApplication::processEvents();
        // The locator outlives this call, so it is emptied here for the next run; `router` must
        // not be used after this.
        ServiceLocator::instance().reset();
        return micros;
    }

    double directMicros()
    {
        const auto start = std::chrono::steady_clock::now();
        // Declared outside the block so that the figure is read while the database is still open;
        // closing it at the brace is not counted.
        double micros = 0;
        {
            auto db = LocalDatabase::open(folder());
            KeyValueStore store(folder());
            PreferencesDataSource preferences(store);
            ProfileReposityImpl profiles(preferences, *secrets);
            const auto profile = QCoro::waitFor(profiles.getProfile());
            // Using both the profile and the page count in one sum keeps the compiler from
            // dropping either read.
            benchmark::DoNotOptimize(profile.data->user.id.size() + db->pages().count());
            micros =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
        }
        return micros;
    }
};

Machine& machine()
{
    // Built on the first call, so main must have made its QCoreApplication by then. Filling the
    // folder falls outside the times reported.
    static Machine m;
    return m;
}

void BM_startUpToFirstRoute(benchmark::State& state)
{
    // Manual time is in seconds: 250,000 microseconds become 0.25, shown as 250 ms.
    for (auto _ : state)
        state.SetIterationTime(machine().startUpMicros() / 1e6);
}
BENCHMARK(BM_startUpToFirstRoute)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_openDatabaseAndReadProfile(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(machine().directMicros() / 1e6);
}
BENCHMARK(BM_openDatabaseAndReadProfile)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!benchsupport::runRegistered(argc, argv))
        return 1;
    // In turns, so that both see the same machine.
    std::vector<double> ours, direct;
    // With 41 runs, an odd number, index 20 of the sorted times is the exact median: 20 lie before
    // it and 20 after.
    for (int i = 0; i < 41; ++i) {
        ours.push_back(machine().startUpMicros());
        direct.push_back(machine().directMicros());
    }
    std::sort(ours.begin(), ours.end());
    std::sort(direct.begin(), direct.end());
    benchsupport::printRatio("start-up to the first route", ours[20], direct[20]);
    return 0;
}
