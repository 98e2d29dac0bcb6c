#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>

class Bootstrap;

// Runs start-up inside the guard. An error ends it at its step: it is logged
// as "zone error" and reported, `showError` tells the user its cause in a
// short box, stderr carries the same text (also in a release build, whose log
// is off), and the answer is the exit code 1, so that no invisible process
// stays on. 0 when start-up has finished.
QCoro::Task<int> runStartup(Bootstrap& bootstrap, std::function<void(QString)> showError);

// What a failed start tells the user: for the local database, what is wrong
// with it and where it lies, in words that say what to do; for any other
// error, that it has been recorded.
QString startupFailureText(std::exception_ptr error);
