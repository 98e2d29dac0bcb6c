#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The emoji of Unicode's test data, by group, fully qualified and without the
// skin-tone variants; read once from the resource made at build time.
class EmojiCatalogue {
  public:
    struct Group {
        QString name;
        QStringList emojis;
    };

    static const EmojiCatalogue& instance();
    // Parses the text of emoji-test.txt.
    static EmojiCatalogue parse(const QString& text);

    const QList<Group>& groups() const { return _groups; }

  private:
    QList<Group> _groups;
};

// The emoji chosen last, newest first, kept for the run of the program.
class RecentEmojis {
  public:
    static RecentEmojis& instance();
    static constexpr int limit = 28;

    const QStringList& list() const { return _list; }
    void add(const QString& emoji);
    void clear() { _list.clear(); }

  private:
    QStringList _list;
};
