// A program that takes a data folder the way Penmoor does, for the tests of
// one program per folder. Arguments: the folder, then "answers" (hold it and
// answer later starts) or "hangs" (hold it with the event loop stopped).
// Prints the outcome of its start, then "raised" for each request.
#include "platform/process/single_instance.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

void say(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    SingleInstance instance(args.at(1));
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] { say("raised"); });
    switch (instance.start(args.size() > 3 ? args.at(3).toInt() : 3000)) {
    case SingleInstance::Outcome::forwarded:
        say("forwarded");
        return 0;
    case SingleInstance::Outcome::unreachable:
        say("unreachable");
        return 1;
    case SingleInstance::Outcome::first:
        say("first");
        break;
    }
    if (args.at(2) == u"hangs") {
        for (;;)
            QThread::sleep(60);
    }
    return app.exec();
}
