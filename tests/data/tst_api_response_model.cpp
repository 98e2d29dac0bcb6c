/*
 * Checks how ApiResponseModel turns the JSON body of an HttpReply into success, message, data and
 * failure. One table holds bodies that must be read and the values each gives, the other holds
 * bodies of the wrong shape that must throw TypeError. Qt Test calls each _data slot first and
 * then runs the slot of the same name once per row. Data and status are the same for the rows of a
 * table, so only the body decides the outcome.
 */
#include "data/models/api_response_model.h"

#include <QTest>

class TestApiResponseModel : public QObject {
    Q_OBJECT

  private slots:
    void envelope_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // Rows wrap the code in qint64(...) because Qt Test checks a value's type against its
        // column, and a plain 0 is an int.
        QTest::addColumn<qint64>("errorCode");

        QTest::newRow("only success") << R"({"success":true})" << true << "" << qint64(0);
        QTest::newRow("failure without message")
            << R"({"success":false})" << false << "" << qint64(0);
        QTest::newRow("no success member") << R"({"message":"m"})" << false << "m" << qint64(0);
        QTest::newRow("all members") << R"({"success":false,"action":"a","message":"bad",)"
                                        R"("errorCode":12,"data":null})"
                                     << false << "bad" << qint64(12);
        QTest::newRow("nulls take defaults")
            << R"({"success":null,"message":null,"errorCode":null})" << false << "" << qint64(0);
        // Cut to 32 bits, 3000000000 would come out as -1294967296.
        QTest::newRow("code beyond 32 bits")
            << R"({"success":false,"errorCode":3000000000})" << false << "" << qint64(3000000000);
        QTest::newRow("negative code beyond 32 bits")
            << R"({"success":false,"errorCode":-3000000000})" << false << "" << qint64(-3000000000);
    }

    void envelope()
    {
        QFETCH(QString, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(qint64, errorCode);
        HttpReply<int> reply{.data = 42, .response = {200, Json::parse(body.toStdString())}};
        const auto model = ApiResponseModel<int>::fromHttpResponse(reply);
        QCOMPARE(model.success, success);
        QCOMPARE(model.message, message);
        QCOMPARE(model.data, std::optional<int>(42));
        // A failure exists exactly when success is false, while data passes through either way, so
        // 42 is expected even for a failed reply.
        QCOMPARE(model.failure.has_value(), !success);
        if (model.failure) {
            QCOMPARE(model.failure->message, message);
            QCOMPARE(model.failure->errorCode, errorCode);
            QCOMPARE(model.failure->errorType, ErrorType::common);
            QVERIFY(!model.failure->error);
        }
    }

    void wrongShapesAreTypeErrors_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("array body") << "[1]";
        QTest::newRow("text body") << R"("<html>")";
        QTest::newRow("errorCode as text") << R"({"success":false,"errorCode":"12"})";
        // This is 2^64 - 1: a valid JSON integer, but above the largest qint64.
        QTest::newRow("errorCode beyond 64 bits")
            << R"({"success":false,"errorCode":18446744073709551615})";
        QTest::newRow("success as text") << R"({"success":"true"})";
        QTest::newRow("action as number") << R"({"success":true,"action":1})";
        QTest::newRow("message as object") << R"({"success":true,"message":{}})";
    }

    void wrongShapesAreTypeErrors()
    {
        QFETCH(QString, body);
        HttpReply<int> reply{.data = std::nullopt,
                             .response = {200, Json::parse(body.toStdString())}};
        QVERIFY_THROWS_EXCEPTION(TypeError, ApiResponseModel<int>::fromHttpResponse(reply));
    }
};

QTEST_GUILESS_MAIN(TestApiResponseModel)
#include "tst_api_response_model.moc"
