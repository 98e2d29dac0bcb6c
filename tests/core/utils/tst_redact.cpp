/*
 * Checks how secrets are scrubbed from free text and which names count as secret. The rows of
 * scrubs_data() give the exact expected output, so text that must stay is tested as strictly as
 * text that must go. secretNames_data() lists names on both sides of the rule, including near
 * misses.
 */
#include "core/utils/redact.h"

#include <QTest>

class TestRedact : public QObject {
    Q_OBJECT

  private slots:
    void scrubs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // URLs
        QTest::newRow("query values")
            << "GET https://api.example.com/v1/page?id=12&token=abc.def&x= failed"
            << "GET https://api.example.com/v1/page?id=[redacted]&token=[redacted]&x= failed";
        // Query values go whatever their name, so the harmless EIO=4 is replaced too, while the
        // empty x= in the row above gets no mark. Of the authority only the part before the @
        // goes; host and port stay useful for diagnosis.
        QTest::newRow("user info") << "ws://ann:hunter2@127.0.0.1:8080/socket.io/?EIO=4"
                                   << "ws://[redacted]@127.0.0.1:8080/socket.io/?EIO=[redacted]";
        // A query part without "=" may itself be the secret, so it goes whole, up to the "#".
        QTest::newRow("bare query value and fragment kept") << "http://h/p?s3cr3t#top"
                                                            << "http://h/p?[redacted]#top";
        // The colon before the port must not be taken for user info, as no @ follows.
        QTest::newRow("url without query or user stays")
            << "timeout on http://127.0.0.1:9/api/page/list"
            << "timeout on http://127.0.0.1:9/api/page/list";

        // Headers
        QTest::newRow("header lines")
            << "authorization: Bearer eyJhbGciOi.x.y\nCookie: accessToken=t0k; lang=zh\n"
               "Set-Cookie: accessToken=t0k; Path=/; HttpOnly\nContent-Type: text/plain"
            << "authorization: [redacted]\nCookie: [redacted]\n"
               "Set-Cookie: [redacted]\nContent-Type: text/plain";
        // In a header line the scheme goes with the value; in prose the word "bearer" stays and
        // only the token up to the next space goes.
        QTest::newRow("bearer inside a sentence") << "sent bearer eyJ0eXAi.abc-_ to the socket"
                                                  << "sent bearer [redacted] to the socket";

        // JSON and forms
        QTest::newRow("json members")
            << "{\"username\":\"ann\",\"password\" : "
               "\"hu\\\"nter2\",\"localPassword\":\"p\",\"sign\":\"9f0a\",\"accessToken\":\"t\","
               "\"key\":12345,\"order\":3}"
            << "{\"username\":\"ann\",\"password\" : "
               "\"[redacted]\",\"localPassword\":\"[redacted]\",\"sign\":\"[redacted]\","
               "\"accessToken\":\"[redacted]\",\"key\":[redacted],\"order\":3}";
        // Here the escaped quote ends the value, so the title after it survives. In the row above
        // it is part of the password, and hu\"nter2 goes as one value.
        QTest::newRow("json written into a string")
            << "body \"{\\\"token\\\":\\\"abc\\\",\\\"title\\\":\\\"t\\\"}\""
            << "body \"{\\\"token\\\":\\\"[redacted]\\\",\\\"title\\\":\\\"t\\\"}\"";
        // Outside a URL the name decides: username and remember keep their values.
        QTest::newRow("form fields")
            << "username=ann&password=hunter2&access_token=zz&remember=true"
            << "username=ann&password=[redacted]&access_token=[redacted]&remember=true";
        // The value ends at the comma, which keeps the user that follows.
        QTest::newRow("name: value in prose") << "refresh failed, token: abc123, user: ann"
                                              << "refresh failed, token: [redacted], user: ann";
        QTest::newRow("no secret, unchanged")
            << "insert into Page failed: UNIQUE constraint failed: Page.id (文档 ✓)"
            << "insert into Page failed: UNIQUE constraint failed: Page.id (文档 ✓)";
        QTest::newRow("empty") << ""
                               << "";
    }

    void scrubs()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString once = redact::scrub(text);
        QCOMPARE(once, expected);
        // Scrubbing twice must change nothing more, so a mark such as token=[redacted] is not
        // itself mangled when text passes through again.
        QCOMPARE(redact::scrub(once), once);
    }

    void secretNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("secret");
        // Case does not matter, and the secret word may be the last part of a longer name, set off
        // by a capital, "_" or "-".
        for (const char* name :
             {"token", "accessToken", "access_token", "uploadToken", "password", "localPassword",
              "sign", "key", "signingKey", "SECRET", "Cookie", "set-cookie", "Authorization"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // "tokens" and "signed" run on past the secret word, and "design" ends in "sign" without a
        // new word starting there.
        for (const char* name : {"username", "title", "signed", "tokens", "id", "design"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }

    void secretNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, secret);
        QCOMPARE(redact::isSecretName(name), secret);
    }
};

QTEST_GUILESS_MAIN(TestRedact)
#include "tst_redact.moc"
