#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class Bootstrap;

// Runs start-up inside the guard. An error ends it at its step: it is logged
// as "zone error" and reported, `showError` tells the user in a short box,
// and the answer is the exit code 1, so that no invisible process stays on.
// 0 when start-up has finished.
QCoro::Task<int> runStartup(Bootstrap& bootstrap, std::function<void(QString)> showError);
