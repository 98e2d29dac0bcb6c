/*
 * Swaps in a Qt message handler for the object's lifetime that records critical messages and drops
 * all others, so a test can check which errors were logged.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Keeps every critical log line (the logger's errors) while it lives.
class CriticalLines {
  public:
    CriticalLines() : _previous(qInstallMessageHandler(&CriticalLines::keep)) { lines().clear(); }
    ~CriticalLines() { qInstallMessageHandler(_previous); }
    CriticalLines(const CriticalLines&) = delete;
    CriticalLines& operator=(const CriticalLines&) = delete;

    QStringList seen() const { return lines(); }

  private:
    // Static because the handler is a plain function pointer, with no object to reach.
    static QStringList& lines()
    {
        static QStringList kept;
        return kept;
    }
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtCriticalMsg)
            lines().append(message);
    }
    QtMessageHandler _previous;
};

} // namespace testsupport
