/*
 * Checks that an error given to the logger ends up in the Qt message log and in a crash report,
 * with secrets removed from both, and that info lines stay in the log. init() joins the pieces:
 * the receiver's DSN goes to the crash-report client, the client becomes the logger's reporter,
 * and capture() collects messages into _lines through a global pointer. A direct Logger call has
 * written its line when it returns, but its report arrives through the event loop. Log checks can
 * therefore follow at once, while report checks wait with the QTRY_ macros.
 */
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"

#include "platform/crash/crash_report_client.h"
#include "platform/crash/envelope_receiver.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

struct LogLine {
    QtMsgType type;
    QString category;
    QString text;
};

// A Qt message handler is a plain function with no user data, so the running test's list is
// reached through this global. It is null between tests, and capture() then drops the message.
QList<LogLine>* capturedLines = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (capturedLines)
        capturedLines->append({type, QString::fromLatin1(context.category), text});
}

// Suspends before it throws, so the exception comes out of the event loop and not out of the call.
// The text is taken by value because the coroutine frame must own it: a reference to the caller's
// temporary would dangle after the first suspension.
QCoro::Task<int> failLater(QString what)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    throw std::logic_error(what.toStdString());
}

// Writes through the pointer about 10 ms later, so the caller must keep the bool alive until it
// turns true.
QCoro::Task<void> succeedLater(bool* done)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    *done = true;
}

} // namespace

// Each test gets a fresh receiver with the crash-report client pointed at it
// and sees the log lines written under the "penmoor" category.
class TestLogger : public QObject {
    Q_OBJECT

    std::unique_ptr<EnvelopeReceiver> _receiver;
    QList<LogLine> _lines;
    // The handler that capture() displaced. capture() does not forward to it, so messages logged
    // during a test show up only in _lines.
    QtMessageHandler _previous = nullptr;

    // Filters by category as well as type, so a critical message from Qt itself does not change
    // the counts.
    QList<LogLine> linesOf(QtMsgType type) const
    {
        QList<LogLine> out;
        for (const LogLine& line : _lines) {
            if (line.type == type && line.category == u"penmoor")
                out.append(line);
        }
        return out;
    }

  private slots:
    void init()
    {
        // The receiver comes first because the client needs its DSN.
        _receiver = std::make_unique<EnvelopeReceiver>();
        CrashReportClient::init(_receiver->dsn(), QStringLiteral("2.0.0"));
        Logger::setReporter(CrashReportClient::asReporter());
        // QTest runs all tests on one object, so the lines of the previous test are still here.
        _lines.clear();
        capturedLines = &_lines;
        _previous = qInstallMessageHandler(capture);
    }

    void cleanup()
    {
        // Undoes init() from the outside in: capturing stops first, the logger lets go of the
        // reporter before the client closes, and the receiver the client was pointed at goes last.
        qInstallMessageHandler(_previous);
        capturedLines = nullptr;
        Logger::setReporter({});
        CrashReportClient::close();
        _receiver.reset();
    }

    void errorLogsMessageAndReportsOnlyTheError()
    {
        Logger::error(QStringLiteral("sync error"),
                      std::make_exception_ptr(std::runtime_error("push refused")),
                      QStringLiteral("#0 SyncCubit::onEvent"));

        QCOMPARE(linesOf(QtCriticalMsg).size(), 1);
        QCOMPARE(linesOf(QtCriticalMsg).first().text, QStringLiteral("sync error"));
        QTRY_COMPARE(_receiver->requests.size(), 1);
        const QByteArray body = _receiver->requests.first().body;
        QVERIFY(body.contains("\"type\":\"std::runtime_error\""));
        QVERIFY(body.contains("\"value\":\"push refused\""));
        QVERIFY(body.contains("#0 SyncCubit::onEvent"));
        // The message goes to the log alone; the report carries the error's type, its text and the
        // stack trace.
        QVERIFY(!body.contains("sync error"));
    }

    // A repeat of a reported error is logged like one, scrubbed, and not
    // reported again: the next report is the next error's.
    void errorWithoutReportOnlyLogs()
    {
        Logger::errorWithoutReport(QStringLiteral("sync error token=tok-1f2e"));
        Logger::error(QStringLiteral("next"), QStringLiteral("the next error"));
        QCOMPARE(linesOf(QtCriticalMsg).size(), 2);
        QVERIFY(linesOf(QtCriticalMsg).first().text.startsWith(QStringLiteral("sync error")));
        QVERIFY(!linesOf(QtCriticalMsg).first().text.contains(QStringLiteral("tok-1f2e")));
        // The wait ends as soon as one request is in, so the count alone proves little. The body
        // check below does: had the first error been reported, its request would be expected in
        // first place.
        QTRY_COMPARE(_receiver->requests.size(), 1);
        QVERIFY(_receiver->requests.first().body.contains("the next error"));
    }

    void errorOfEveryKindIsDescribed_data()
    {
        // Selects the call in the test: 0 passes a text, 1 an exception_ptr holding the int 42, 2
        // a null exception_ptr.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("error text") << 0 << QByteArray("Error") << QByteArray("upload failed");
        QTest::newRow("not a std::exception") << 1 << QByteArray("int") << QByteArray("not a std");
        QTest::newRow("no error") << 2 << QByteArray("Error") << QByteArray("no error given");
    }

    void errorOfEveryKindIsDescribed()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, value);
        if (kind == 0)
            Logger::error(QStringLiteral("上传图片出错"), QStringLiteral("upload failed"));
        else if (kind == 1)
            Logger::error(QStringLiteral("zone error"), std::make_exception_ptr(42));
        else
            Logger::error(QStringLiteral("zone error"), std::exception_ptr());
        QTRY_COMPARE(_receiver->requests.size(), 1);
        const QByteArray body = _receiver->requests.first().body;
        // The surrounding quotes make the type an exact match, whereas the value may be part of a
        // longer text, as "not a std" is meant to be.
        QVERIFY2(body.contains("\"type\":\"" + type + "\""), body.constData());
        QVERIFY2(body.contains(value), body.constData());
    }

    void secretsLeaveNeitherLogNorReport()
    {
        // Puts secrets in several shapes into all three arguments: name=value in the message, a
        // JSON member and a bearer token in the error, a URL query value in the trace.
        Logger::error(QStringLiteral("login failed for password=hunter2"),
                      QStringLiteral("POST /api/login {\"password\":\"hunter2\"} Authorization: "
                                     "Bearer tok-1f2e"),
                      QStringLiteral("at https://api.example.com/x?accessToken=tok-1f2e"));
        Logger::info(QStringLiteral("reconnect with token=tok-1f2e"));

        QTRY_COMPARE(_receiver->requests.size(), 1);
        const QByteArray body = _receiver->requests.first().body;
        QVERIFY(!body.contains("hunter2"));
        QVERIFY(!body.contains("tok-1f2e"));
        // The harmless path has to survive, so dropping the whole text would not pass.
        QVERIFY(body.contains("/api/login"));
        // One line from error() and one from info(); without this count the loop would also pass
        // on an empty list.
        QCOMPARE(_lines.size(), 2);
        for (const LogLine& line : std::as_const(_lines)) {
            QVERIFY2(!line.text.contains(u"hunter2"), qPrintable(line.text));
            QVERIFY2(!line.text.contains(u"tok-1f2e"), qPrintable(line.text));
        }
    }

    void infoOnlyLogs()
    {
        Logger::info(QStringLiteral("diconnect"));
        QCOMPARE(linesOf(QtInfoMsg).size(), 1);
        QCOMPARE(linesOf(QtInfoMsg).first().text, QStringLiteral("diconnect"));
        // A report sent afterwards is the first to arrive.
        Logger::error(QStringLiteral("after"), QStringLiteral("marker"));
        QTRY_COMPARE(_receiver->requests.size(), 1);
        QVERIFY(_receiver->requests.first().body.contains("marker"));
    }

    void errorWithoutClientOnlyLogs()
    {
        // The logger keeps its reporter here, so only the client is gone. cleanup() closes the
        // client a second time.
        CrashReportClient::close();
        Logger::error(QStringLiteral("playWhiteNoise error"), QStringLiteral("no device"));
        QCOMPARE(linesOf(QtCriticalMsg).size(), 1);
    }

    void fireAndForgetReportsFailure()
    {
        // The second argument becomes the log text and the exception becomes the report, which is
        // why "disk full" is looked for in the body.
        fireAndForget(failLater(QStringLiteral("disk full")), QStringLiteral("save profile"));
        // The failure comes later, from the event loop.
        QVERIFY(linesOf(QtCriticalMsg).isEmpty());
        QTRY_COMPARE(linesOf(QtCriticalMsg).size(), 1);
        QCOMPARE(linesOf(QtCriticalMsg).first().text, QStringLiteral("save profile"));
        QTRY_COMPARE(_receiver->requests.size(), 1);
        QVERIFY(_receiver->requests.first().body.contains("\"type\":\"std::logic_error\""));
        QVERIFY(_receiver->requests.first().body.contains("disk full"));
    }

    void fireAndForgetLetsSuccessPass()
    {
        bool done = false;
        fireAndForget(succeedLater(&done));
        QTRY_VERIFY(done);
        QVERIFY(linesOf(QtCriticalMsg).isEmpty());
    }
};

// Runs a QCoreApplication, whose event loop the timers and the QTRY_ waits need, without requiring
// a display.
QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
