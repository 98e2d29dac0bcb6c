/*
 * Checks the JSON side of the notebook, page, profile, story, user and desktop setting models, and
 * their conversion to and from entities. Text goes through a model's fromJson, then either the
 * model is inspected, or toEntity or toJson carries it on and that result is compared. The tables
 * cover defaults, wrong kinds, number ranges, nesting depth and unknown setting values; the plain
 * slots cover dates, member order, secrets and round trips. Slots share no state, so they can run
 * in any order. TypeError stands for a wrong kind, FormatError for malformed or too deeply nested
 * input, and RangeError for a number that toEntity cannot turn into its enum.
 */
#include "data/models/notebook_model.h"
#include "data/models/page_model.h"
#include "data/models/profile_model.h"
#include "data/models/story_model.h"
#include "data/models/user_model.h"
#include "domain/core/errors.h"

#include <QMap>
#include <QTest>

namespace {

// For short literals in the slots. It calls the library's parser directly, unlike json::parse,
// which takes a QByteArray and reports text nested too deeply as a FormatError.
Json parse(const char* text)
{
    return Json::parse(text);
}

// A page holding `depth` pages inside one another through `key` ("parent" or
// "children"); the innermost is "p0".
Json nestedPages(const QString& key, int depth)
{
    Json page = {{"_id", "p0"}};
    // Each turn wraps the page built so far, so depth 2 gives p2 around p1 around p0, and depth 0
    // gives p0 alone. Moving the page avoids copying the whole chain at every level.
    for (int n = 1; n <= depth; ++n) {
        Json outer = {{"_id", "p" + std::to_string(n)}};
        if (key == u"parent")
            outer["parent"] = std::move(page);
        else
            outer["children"] = Json::array({std::move(page)});
        page = std::move(outer);
    }
    return page;
}

// Lists the keys in the order the object iterates them, so a comparison with a fixed list fails on
// a moved member as well as on a missing or extra one.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

// Readers are strict about kinds and lenient about absence: a missing or null
// member takes its default; a member of the wrong kind fails the whole read.
class TestModelsJson : public QObject {
    Q_OBJECT

  private slots:
    void pageReadsMemberByMember_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field");
        // Expected values are text so that one column serves every kind of field. "none" means an
        // unset member, and a parent is written as id|title, so "pp|" is a parent with an empty
        // title.
        QTest::addColumn<QString>("expected");

        QTest::newRow("order missing") << R"({"_id":"p"})"
                                       << "order"
                                       << "-1";
        QTest::newRow("order null") << R"({"order":null})"
                                    << "order"
                                    << "-1";
        QTest::newRow("order given") << R"({"order":7})"
                                     << "order"
                                     << "7";
        // The smallest int must still be read. One below it, -2147483649, is refused in the table
        // of wrong kinds.
        QTest::newRow("order at the bottom of int") << R"({"order":-2147483648})"
                                                    << "order"
                                                    << "-2147483648";
        QTest::newRow("isPublished missing") << R"({})"
                                             << "isPublished"
                                             << "false";
        QTest::newRow("isPublished true") << R"({"isPublished":true})"
                                          << "isPublished"
                                          << "true";
        QTest::newRow("title null") << R"({"title":null})"
                                    << "title"
                                    << "";
        QTest::newRow("data wrapped") << R"({"data":{"_id":"w","title":"t"}})"
                                      << "id"
                                      << "w";
        QTest::newRow("data wrapped title") << R"({"data":{"_id":"w","title":"t"}})"
                                            << "title"
                                            << "t";
        QTest::newRow("parent as id text") << R"({"parent":"pp"})"
                                           << "parent"
                                           << "pp|";
        QTest::newRow("parent as object") << R"({"parent":{"_id":"pp","title":"Up"}})"
                                          << "parent"
                                          << "pp|Up";
        // The "data" wrapper is undone for a linked object too, not just for the outermost page.
        QTest::newRow("parent wrapped object") << R"({"parent":{"data":{"_id":"pp"}}})"
                                               << "parent"
                                               << "pp|";
        QTest::newRow("parent null") << R"({"parent":null})"
                                     << "parent"
                                     << "none";
        QTest::newRow("children as ids") << R"({"children":["a","b"]})"
                                         << "children"
                                         << "a,b";
        // Each entry is judged by itself, so ids and objects may be mixed in one list and keep
        // their order.
        QTest::newRow("children mixed") << R"({"children":["a",{"_id":"b"}]})"
                                        << "children"
                                        << "a,b";
        QTest::newRow("children missing") << R"({})"
                                          << "children"
                                          << "none";
        QTest::newRow("author as text") << R"({"author":"u1"})"
                                        << "author"
                                        << "u1";
        QTest::newRow("author as object") << R"({"author":{"_id":"u2","username":"n"}})"
                                          << "author"
                                          << "u2";
        QTest::newRow("story as text") << R"({"story":"s1"})"
                                       << "story"
                                       << "s1";
        QTest::newRow("story nested notebook") << R"({"story":{"_id":"s","notebook":"n"}})"
                                               << "storyNotebook"
                                               << "n";
        QTest::newRow("type draft") << R"({"type":3})"
                                    << "type"
                                    << "3";
    }

    void pageReadsMemberByMember()
    {
        QFETCH(QString, input);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const PageModel m = PageModel::fromJson(Json::parse(input.toStdString()));
        // No row's input names a sync status or a local key, so a page read from JSON must start
        // with these values whatever else it holds.
        QCOMPARE(m.syncStatus, SyncItemStatus::created);
        QVERIFY(!m.localKey);
        // A field name without a branch below leaves this empty, so a row for another field needs
        // its own branch here.
        QString actual;
        if (field == u"order")
            actual = QString::number(m.order);
        else if (field == u"isPublished")
            actual = m.isPublished ? u"true"_qs : u"false"_qs;
        else if (field == u"title")
            actual = m.title;
        else if (field == u"id")
            actual = m.id;
        else if (field == u"type")
            actual = QString::number(m.type);
        else if (field == u"parent")
            actual = m.parent ? m.parent->id + u'|' + m.parent->title : u"none"_qs;
        else if (field == u"children") {
            // An unset list gives "none" and an empty one gives empty text, which keeps the two
            // apart.
            QStringList ids;
            if (m.children)
                for (const auto& c : *m.children)
                    ids << c.id;
            actual = m.children ? ids.join(u',') : u"none"_qs;
        } else if (field == u"author")
            actual = m.author ? m.author->id : u"none"_qs;
        else if (field == u"story")
            actual = m.story ? m.story->id : u"none"_qs;
        else if (field == u"storyNotebook")
            actual = m.story && m.story->notebook ? m.story->notebook->id : u"none"_qs;
        QCOMPARE(actual, expected);
    }

    void wrongKindsFailTheRead_data()
    {
        // Names the reader to call. The test sends "setting" to DesktopSettingModel through its
        // last branch, which would also take a misspelled name.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("input");

        QTest::newRow("page: title a number") << "page"
                                              << R"({"title":12})";
        QTest::newRow("page: order a text") << "page"
                                            << R"({"order":"3"})";
        // A fraction must fail the read rather than be cut to 2.
        QTest::newRow("page: order a float") << "page"
                                             << R"({"order":2.5})";
        QTest::newRow("page: status a bool") << "page"
                                             << R"({"status":true})";
        // A number is not taken for a bool, even when it is 1.
        QTest::newRow("page: isPublished 1") << "page"
                                             << R"({"isPublished":1})";
        QTest::newRow("page: parent a number") << "page"
                                               << R"({"parent":5})";
        QTest::newRow("page: children an object") << "page"
                                                  << R"({"children":{"_id":"a"}})";
        QTest::newRow("page: children of numbers") << "page"
                                                   << R"({"children":[1]})";
        QTest::newRow("page: data not an object") << "page"
                                                  << R"({"data":"x"})";
        QTest::newRow("page: not an object") << "page"
                                             << R"([1,2])";
        QTest::newRow("page: created a number") << "page"
                                                << R"({"created":1700000000})";
        // 2^32 + 1 and -(2^31 + 1) would wrap into an int unseen.
        QTest::newRow("page: status beyond 32 bits") << "page"
                                                     << R"({"status":4294967297})";
        // Wrapped into 32 bits, -2147483649 would become 2147483647, a believable order, and
        // nothing later could tell.
        QTest::newRow("page: order below int") << "page"
                                               << R"({"order":-2147483649})";
        // As a signed 64-bit number 2^64 - 1 would turn into -1, so a check for the int range made
        // only after such a cast would let it through.
        QTest::newRow("page: type beyond 64 bits") << "page"
                                                   << R"({"type":18446744073709551615})";
        // One above the largest int: the nearest value on that side that must be refused.
        QTest::newRow("notebook: status beyond 32 bits") << "notebook"
                                                         << R"({"status":2147483648})";
        QTest::newRow("story: order beyond 32 bits") << "story"
                                                     << R"({"order":4294967297})";
        // The empty user is there because a profile without one fails anyway; with it, appTheme is
        // the only cause left for the error.
        QTest::newRow("profile: appTheme beyond 32 bits") << "profile"
                                                          << R"({"user":{},"appTheme":4294967297})";
        QTest::newRow("setting: snapshotInterval beyond 32 bits")
            << "setting"
            << R"({"snapshotInterval":4294967297})";
        QTest::newRow("notebook: style a number") << "notebook"
                                                  << R"({"style":3})";
        QTest::newRow("notebook: author a list") << "notebook"
                                                 << R"({"author":[]})";
        QTest::newRow("story: notebook a bool") << "story"
                                                << R"({"notebook":false})";
        QTest::newRow("story: emojiIcon a number") << "story"
                                                   << R"({"emojiIcon":1})";
        QTest::newRow("user: token a number") << "user"
                                              << R"({"token":1})";
        // Null does not count as absence for the wrapper: a "data" member that is present must be
        // an object.
        QTest::newRow("user: data null") << "user"
                                         << R"({"data":null})";
        // The user is required in a profile, so here a missing member fails the read instead of
        // taking a default.
        QTest::newRow("profile: no user") << "profile"
                                          << R"({"locale":"en_US"})";
        QTest::newRow("profile: user null") << "profile"
                                            << R"({"user":null})";
        QTest::newRow("profile: appTheme text") << "profile"
                                                << R"({"user":{},"appTheme":"1"})";
        QTest::newRow("profile: setting a list") << "profile"
                                                 << R"({"user":{},"desktopSetting":[]})";
        QTest::newRow("setting: theme a bool") << "setting"
                                               << R"({"theme":true})";
    }

    void wrongKindsFailTheRead()
    {
        QFETCH(QString, record);
        QFETCH(QString, input);
        const Json value = Json::parse(input.toStdString());
        // The lambda turns the choice of reader into the single expression the macro below needs.
        // The models it reads are dropped, since only the exception matters.
        const auto read = [&] {
            if (record == u"page")
                PageModel::fromJson(value);
            else if (record == u"notebook")
                NotebookModel::fromJson(value);
            else if (record == u"story")
                StoryModel::fromJson(value);
            else if (record == u"user")
                UserModel::fromJson(value);
            else if (record == u"profile")
                ProfileModel::fromJson(value);
            else
                DesktopSettingModel::fromJson(value);
        };
        QVERIFY_THROWS_EXCEPTION(TypeError, read());
    }

    // These dates are texts, so their kind is right and the error is a FormatError, not a
    // TypeError. The second has the shape of a date but names a day that does not exist, so
    // checking the digits alone is not enough.
    void malformedDateIsAFormatError()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, PageModel::fromJson(parse(R"({"created":"soon"})")));
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 UserModel::fromJson(parse(R"({"updated":"2024-02-30"})")));
    }

    // The reader, the copies and the comparisons of a page recurse once per
    // nested page: a chain as deep as the service could mean reads in full,
    // one that would overflow the stack (2,000 deep is about 40 KB) is refused.
    void nestedPagesAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("read");
        QTest::newRow("parents 20 deep") << "parent" << 20 << true;
        // The limit itself is still read and one more is refused. Both rows use the constant, so
        // they follow it when it changes, but the fixed rows need it to stay from 20 up to below
        // 2000.
        QTest::newRow("parents at the limit") << "parent" << PageModel::kMaxNesting << true;
        QTest::newRow("parents past the limit") << "parent" << PageModel::kMaxNesting + 1 << false;
        QTest::newRow("parents 2,000 deep") << "parent" << 2000 << false;
        QTest::newRow("children 20 deep") << "children" << 20 << true;
        QTest::newRow("children 2,000 deep") << "children" << 2000 << false;
    }

    void nestedPagesAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(int, depth);
        QFETCH(bool, read);
        const Json value = nestedPages(key, depth);
        if (!read) {
            QVERIFY_THROWS_EXCEPTION(FormatError, PageModel::fromJson(value));
            return;
        }
        // Converting to an entity as well shows that this step keeps the whole chain, not just the
        // reader.
        const Page page = PageModel::fromJson(value).toEntity();
        const Page* inner = &page;
        int levels = 0;
        // Walks from the outermost page to the innermost through the link under test and counts
        // the steps: with depth 20 it starts at p20 and takes 20 steps to p0. The pointers lead
        // into page, which must outlive the walk.
        while (const Page* next = key == u"parent" ? inner->parent.get()
                                                   : (inner->children && !inner->children->isEmpty()
                                                          ? &inner->children->first()
                                                          : nullptr)) {
            inner = next;
            ++levels;
        }
        QCOMPARE(levels, depth);
        // The count alone could be right with the wrong page at the end; the id shows the walk
        // reached the innermost one.
        QCOMPARE(inner->id, u"p0"_qs);
    }

    void deeplyNestedTextIsAFormatError()
    {
        // The brackets balance, so the text is valid JSON and its depth alone is the reason to
        // refuse it.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QVERIFY_THROWS_EXCEPTION(FormatError, json::parse(deep));
    }

    void datesKeepMicrosecondsAndZone()
    {
        const PageModel m = PageModel::fromJson(parse(
            R"({"created":"2024-03-05T09:07:59.123456Z","updated":"2024-03-05T09:07:59.120"})"));
        // The trailing Z makes a date UTC; without it the date must not be taken for UTC, or it
        // would be written back with a Z it never had.
        QVERIFY(m.created->isUtc());
        QVERIFY(!m.updated->isUtc());
        const Json out = m.toJson();
        QCOMPARE(out["created"].get<std::string>(), "2024-03-05T09:07:59.123456Z");
        // Digits after the point come back as they were given: six for .123456 and three for .120,
        // not .120000 or .12.
        QCOMPARE(out["updated"].get<std::string>(), "2024-03-05T09:07:59.120");
        // An unset date is written as null, so the member is there even without a value.
        QVERIFY(out["published"].is_null());
    }

    void pageJsonMembersInOrder()
    {
        PageModel m;
        m.id = u"p"_qs;
        m.parent = PageModelConverter::fromStored(QString());
        // Set but empty, unlike an unset list: it has to be written as an array.
        m.children = QList<PageModel>{};
        const Json out = m.toJson();
        QCOMPARE(keysOf(out),
                 QStringList({"_id",         "title",          "status",       "pageView",
                              "shareStatus", "sharePassword",  "order",        "isPublished",
                              "type",        "cover",          "content",      "created",
                              "updated",     "publishContent", "publishTitle", "published",
                              "description", "parent",         "author",       "story",
                              "children"}));
        // A top-level page read from the store sends its parent as an object with "_id" "".
        QCOMPARE(out["parent"]["_id"].get<std::string>(), "");
        QVERIFY(out["children"].is_array());
        // Both exist in the model but have no place in its JSON, so a page that is written and
        // read back loses them.
        QVERIFY(!out.contains("syncStatus"));
        QVERIFY(!out.contains("localKey"));
    }

    void notebookAndStoryJson()
    {
        const NotebookModel empty = NotebookModel::fromJson(Json::object());
        // Style has a default of its own, while the other optional members stay unset when absent.
        QCOMPARE(empty.style, std::optional<QString>(u"mint"_qs));
        QVERIFY(!empty.emojiIcon && !empty.author && !empty.created);
        QCOMPARE(NotebookModel::fromJson(parse(R"({"data":{"_id":"n","title":"T"}})")).title,
                 u"T"_qs);
        // Members without a value keep their keys, so an empty notebook still writes the full
        // list.
        QCOMPARE(keysOf(empty.toJson()), QStringList({"_id", "title", "status", "created",
                                                      "updated", "emojiIcon", "style", "author"}));

        const StoryModel story = StoryModel::fromJson(parse(R"({"notebook":"nb"})"));
        QCOMPARE(story.order, -1);
        QCOMPARE(story.notebook->id, u"nb"_qs);
        // A notebook given only as an id becomes a full model, with the same default style as one
        // read from an object.
        QCOMPARE(story.notebook->style, std::optional<QString>(u"mint"_qs));
        QVERIFY(!StoryModel::fromJson(parse(R"({"notebook":null})")).notebook);
        QCOMPARE(keysOf(story.toJson()),
                 QStringList({"_id", "title", "status", "order", "created", "updated", "emojiIcon",
                              "author", "notebook"}));
        // Pages are not among the keys a story writes, and converting to an entity leaves them
        // unset.
        QVERIFY(!story.toEntity().pages);
    }

    void userTokenIsNeverWritten()
    {
        const UserModel m = UserModel::fromJson(parse(R"({"data":{"_id":"u","token":"tok"}})"));
        // The token is let in but not out: reading passes it on to the entity, while toJson writes
        // an empty text under its key and fromEntity drops it.
        QCOMPARE(m.toEntity().token, u"tok"_qs);
        QCOMPARE(m.toJson()["token"].get<std::string>(), "");
        QCOMPARE(UserModel::fromEntity(m.toEntity()).token, QString());
        QCOMPARE(keysOf(m.toJson()),
                 QStringList({"_id", "username", "email", "inviteCode", "created", "updated",
                              "regisetrPlatform", "token"}));
        const UserModel bare = UserModel::fromJson(parse(R"({"_id":"u"})"));
        // Compares the whole user, so a missing member that read as anything but its default would
        // show here.
        QCOMPARE(bare.toEntity(), User{.id = u"u"_qs});
        QVERIFY(!bare.created && !bare.updated);
    }

    void profileDefaultsAndSecrets()
    {
        const Profile p = ProfileModel::fromJson(parse(R"({"user":{}})")).toEntity();
        // An empty user is enough for a profile, and everything else must then match a default
        // Profile.
        QCOMPARE(p, Profile{});

        // An empty setting object gives a setting full of defaults, not an unset one, and a member
        // the reader does not know is ignored.
        const ProfileModel withSetting =
            ProfileModel::fromJson(parse(R"({"user":{},"desktopSetting":{},"unknown":1})"));
        QCOMPARE(withSetting.toEntity().desktopSetting, std::optional(DesktopSetting{}));

        // Each secret has a text of its own that occurs nowhere else in the record, so the
        // searches below can tell which one got out.
        Profile full{.user = User{.id = u"u"_qs, .token = u"tok-U1"_qs},
                     .accessToken = u"tok-A1"_qs,
                     .lastLoginName = u"me"_qs,
                     .locale = u"en_US"_qs,
                     .desktopSetting = DesktopSetting{.fontSize = u"large"_qs},
                     .rememberPassword = true,
                     .lastLogined = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'456),
                     .localPassword = u"pw-P1"_qs};
        const Json record = ProfileModel::fromEntity(full).toJson();
        // Searching the dumped text finds a secret wherever it was written, including inside the
        // nested user.
        const QByteArray text = json::dump(record);
        QVERIFY(!text.contains("tok-A1"));
        QVERIFY(!text.contains("tok-U1"));
        QVERIFY(!text.contains("pw-P1"));
        QVERIFY(!text.contains("unknown"));
        // The keys of the secrets remain in the record; their values are what must not appear.
        QCOMPARE(keysOf(record),
                 QStringList({"user", "accessToken", "lastLoginName", "locale", "appTheme",
                              "dimissUpdateVersion", "desktopSetting", "hasIntroduced",
                              "rememberPassword", "lastLogined", "localPassword", "showSideMenu",
                              "isFollowSystemTheme", "authenticated", "hasFirstSynced"}));
        QCOMPARE(keysOf(record["desktopSetting"]),
                 QStringList({"fontSize", "fontFamily", "theme", "isAutoIndent", "snapshotInterval",
                              "editorWidth", "editorBackground", "defaultNotebookName"}));

        // Read back: equal but for the secrets, which live elsewhere.
        Profile expected = full;
        // The three secrets are cleared because toJson does not write them. Everything else,
        // including the microseconds of lastLogined, has to survive the trip through text.
        expected.accessToken.clear();
        expected.localPassword.clear();
        expected.user.token.clear();
        QCOMPARE(ProfileModel::fromJson(json::parse(text)).toEntity(), expected);

        // An older record that still holds a token in the clear yields it.
        const auto legacy = ProfileModel::fromJson(parse(R"({"user":{},"accessToken":"old"})"));
        QCOMPARE(legacy.accessToken, u"old"_qs);
    }

    void desktopSettingUnwrapsData()
    {
        const auto wrapped =
            DesktopSettingModel::fromJson(parse(R"({"data":{"fontSize":"small","theme":1}})"));
        const auto bare = DesktopSettingModel::fromJson(parse(R"({"fontSize":"small","theme":1})"));
        QCOMPARE(wrapped.toEntity(), bare.toEntity());
        // An interval the text does not name reads as 60000, the same default that unusable values
        // fall back to.
        QCOMPARE(bare.toEntity().snapshotInterval, 60000);
    }

    // A value the account holds that no choice of this program knows takes
    // its default; every known one stays as it is.
    void desktopSettingUnknownValuesTakeTheDefault_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* body, const char* field,
                            const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(body) << QString::fromUtf8(field)
                                << QString::fromUtf8(expected);
        };
        row("font size", R"({"fontSize":"huge"})", "fontSize", "medium");
        // The match is case-sensitive: "Large" is unknown and gives medium.
        row("font size case", R"({"fontSize":"Large"})", "fontSize", "medium");
        row("known size", R"({"fontSize":"extraLarge"})", "fontSize", "extraLarge");
        row("width", R"({"editorWidth":"double"})", "editorWidth", "default");
        row("known width", R"({"editorWidth":"full"})", "editorWidth", "full");
        row("background", R"({"editorBackground":"photo"})", "editorBackground", "default");
        row("known background", R"({"editorBackground":"custom"})", "editorBackground", "custom");
        row("theme", R"({"theme":7})", "theme", "0");
        row("known theme", R"({"theme":1})", "theme", "1");
        row("zero interval", R"({"snapshotInterval":0})", "snapshotInterval", "60000");
        row("negative interval", R"({"snapshotInterval":-60000})", "snapshotInterval", "60000");
        // The interval is not held to a list of choices as the texts are: 90000 stays, while 0 and
        // -60000 are replaced.
        row("odd interval kept", R"({"snapshotInterval":90000})", "snapshotInterval", "90000");
    }

    void desktopSettingUnknownValuesTakeTheDefault()
    {
        QFETCH(QString, body);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const DesktopSetting setting =
            DesktopSettingModel::fromJson(Json::parse(body.toStdString())).toEntity();
        // Holds the fields as text so that one expected column fits all. A name missing from the
        // map gives empty text, which no row expects, so a misspelled field fails.
        const QMap<QString, QString> values{
            {u"fontSize"_qs, setting.fontSize},
            {u"editorWidth"_qs, setting.editorWidth},
            {u"editorBackground"_qs, setting.editorBackground},
            {u"theme"_qs, QString::number(setting.theme)},
            {u"snapshotInterval"_qs, QString::number(setting.snapshotInterval)}};
        QCOMPARE(values.value(field), expected);
        // The other fields keep their defaults.
        DesktopSetting rest = setting;
        // Puts the five mapped fields back to their defaults, so the last comparison looks at the
        // fields outside the map. The plain 0 and 60000 also pin what a default DesktopSetting
        // holds.
        rest.fontSize = DesktopSetting{}.fontSize;
        rest.editorWidth = DesktopSetting{}.editorWidth;
        rest.editorBackground = DesktopSetting{}.editorBackground;
        rest.theme = 0;
        rest.snapshotInterval = 60000;
        QCOMPARE(rest, DesktopSetting{});
    }

    void entityRoundTrip()
    {
        // Fills each kind of link a page has, with a notebook nested in the story, so that a
        // conversion that drops one breaks the equality.
        Page page{.title = u"t"_qs,
                  .children = QList<Page>{Page{.id = u"c1"_qs}, Page{.id = u"c2"_qs}},
                  .type = PageType::group,
                  .id = u"p"_qs,
                  .parent = Page{.id = u"up"_qs},
                  .author = User{.id = u"u"_qs},
                  .story = Story{.id = u"s"_qs, .notebook = Notebook{.id = u"n"_qs}},
                  .syncStatus = SyncItemStatus::updated};
        // The sync status, which toJson leaves out, must survive this way.
        QCOMPARE(PageModel::fromEntity(page).toEntity(), page);

        PageModel bad = PageModel::fromEntity(page);
        // The model keeps the type as a plain number, so 4 can be stored in it; only the
        // conversion to PageType finds it out of range.
        bad.type = 4;
        QVERIFY_THROWS_EXCEPTION(RangeError, bad.toEntity());
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestModelsJson)
#include "tst_models_json.moc"
