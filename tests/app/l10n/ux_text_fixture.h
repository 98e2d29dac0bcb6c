#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The texts of every key that a screen reads, in both languages, kept apart from
// the tables so that a text copied wrongly into the C++ data shows up.
struct UxTextFixture {
    struct Text {
        QString key;
        std::optional<QString> zh; // none: the wording is ours
        std::optional<QString> en; // none: the wording is ours, or the key is absent
        bool enAbsent = false;
    };

    QList<Text> read;
    QStringList unread;
    QStringList functionKeys;
    QStringList englishLacks;

    static const UxTextFixture& instance()
    {
        static const UxTextFixture fixture = load();
        return fixture;
    }

  private:
    static std::optional<QString> textOf(const QJsonValue& value)
    {
        if (value.isString())
            return value.toString();
        return std::nullopt;
    }

    static QStringList namesOf(const QJsonValue& value)
    {
        QStringList names;
        for (const QJsonValue& name : value.toArray())
            names << name.toString();
        return names;
    }

    static UxTextFixture load()
    {
        QFile file(QStringLiteral(":/fixtures/ux_texts.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the fixture ux_texts.json is not in the test's resources");
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        UxTextFixture fixture;
        for (const QJsonValue& value : root.value(u"read").toArray()) {
            const QJsonObject row = value.toObject();
            fixture.read.append({row.value(u"key").toString(), textOf(row.value(u"zh")),
                                 textOf(row.value(u"en")), row.value(u"enAbsent").toBool()});
        }
        fixture.unread = namesOf(root.value(u"unread"));
        fixture.functionKeys = namesOf(root.value(u"functionKeys"));
        fixture.englishLacks = namesOf(root.value(u"englishLacks"));
        if (fixture.read.isEmpty() || fixture.unread.isEmpty())
            qFatal("the fixture ux_texts.json could not be read");
        return fixture;
    }
};
