/*
 * Checks which languages the app's localization delegate takes, how an object finds the texts that
 * apply to it, and how a change of locale reaches both the app's own texts and Qt's. A
 * LocalizationScope carries the locale: building it or calling setLocale puts that locale's texts
 * in place, and destroying it takes Qt's translation out again. Qt's translation is shared by the
 * whole process, so the scopes live no longer than the test that builds them.
 */
#include "app/l10n/app_localization_delegate.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/ux_localizations.h"

#include <QCoreApplication>
#include <QTest>

namespace {

const UxLocale zhCN{"zh", {}, "CN"};
const UxLocale enUS{"en", {}, "US"};

// A text of Qt's own standard controls (the Cancel button of a dialog).
QString qtCancel()
{
    // Asks the translators installed at the moment of the call. When none of them knows the text,
    // the source text "Cancel" comes back, so this is also the English answer.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

} // namespace

class TestLocalizationScope : public QObject {
    Q_OBJECT

  private slots:
    void delegateSupportsLanguages_data()
    {
        QTest::addColumn<UxLocale>("locale");
        QTest::addColumn<bool>("supported");
        // The language alone decides: region and script may be anything or absent. Its case
        // counts, though, so "ZH" is refused where "zh" passes.
        QTest::newRow("zh_CN") << zhCN << true;
        QTest::newRow("zh_TW") << UxLocale{"zh", {}, "TW"} << true;
        QTest::newRow("zh") << UxLocale{"zh", {}, std::nullopt} << true;
        QTest::newRow("en_GB") << UxLocale{"en", {}, "GB"} << true;
        QTest::newRow("en with script") << UxLocale{"en", "Latn", "US"} << true;
        QTest::newRow("fr") << UxLocale{"fr", {}, "FR"} << false;
        QTest::newRow("upper-case ZH") << UxLocale{"ZH", {}, "CN"} << false;
        QTest::newRow("empty") << UxLocale{} << false;
    }

    void delegateSupportsLanguages()
    {
        QFETCH(UxLocale, locale);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizationDelegate().isSupported(locale), supported);
    }

    void delegateListsChineseFirst()
    {
        const QList<UxLocale> expected{{"zh", {}, std::nullopt}, {"en", {}, std::nullopt}};
        QCOMPARE(AppLocalizationDelegate::supportedLocales(), expected);
    }

    // Views find the scope of their root window through their parents.
    void viewsFindTheScopeAboveThem()
    {
        QObject root;
        auto* scope = new LocalizationScope(zhCN, &root);
        // The view sits two levels below the root, and the scope is a child of that root beside
        // it, not one of its ancestors.
        QObject* view = new QObject(new QObject(&root));
        QObject stranger;

        QCOMPARE(UxLocalizations::maybeOf(view), &scope->localizations());
        QCOMPARE(UxLocalizations::maybeOf(&root), &scope->localizations());
        QCOMPARE(UxLocalizations::maybeOf(scope), &scope->localizations());
        QCOMPARE(&UxLocalizations::of(view), &scope->localizations());
        QCOMPARE(UxLocalizations::maybeOf(&stranger), nullptr);
        QCOMPARE(UxLocalizations::maybeOf(nullptr), nullptr);
    }

    // The change is announced once the new texts, ours and Qt's, are in place.
    void localeChangeIsAnnouncedAfterTheTexts()
    {
        LocalizationScope scope(zhCN);
        QCOMPARE(UxLocalizations::currentLocaleName(), QStringLiteral("zh_CN"));
        QCOMPARE(scope.localizations().cancel(), QStringLiteral("取消"));

        QStringList seen;
        // The texts are read inside the handler, because reading them after setLocale returns
        // would not show the order. One announcement adds three strings, so a second one would
        // leave six.
        connect(&scope, &LocalizationScope::localeChanged, this, [&](const UxLocale& locale) {
            seen << locale.toString() << scope.localizations().cancel() << qtCancel();
        });
        scope.setLocale(enUS);
        QCOMPARE(seen, QStringList({"en_US", "Cancel", "Cancel"}));
        QCOMPARE(scope.locale(), enUS);

        seen.clear();
        // Setting the locale already in force announces nothing.
        scope.setLocale(enUS);
        QCOMPARE(seen, QStringList());

        scope.setLocale(zhCN);
        QCOMPARE(seen, QStringList({"zh_CN", "取消", "取消"}));
    }

    void qtTranslationsFollowTheLanguage_data()
    {
        QTest::addColumn<UxLocale>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("zh_CN") << zhCN << "取消";
        QTest::newRow("en_US") << enUS << "Cancel";
        QTest::newRow("zh_TW") << UxLocale{"zh", {}, "TW"} << "取消";
        QTest::newRow("fr_FR") << UxLocale{"fr", {}, "FR"} << "Cancel";
    }

    // The fr_FR row starts from Chinese and must come back to "Cancel": a language without a
    // translation here may not keep the previous one.
    void qtTranslationsFollowTheLanguage()
    {
        QFETCH(UxLocale, locale);
        QFETCH(QString, cancel);
        // Start from the other side, so that a translation left in place shows.
        LocalizationScope scope(cancel == u"Cancel" ? zhCN : enUS);
        scope.setLocale(locale);
        QCOMPARE(qtCancel(), cancel);
    }

    // A scope that goes away takes Qt's translation with it.
    void destroyedScopeRemovesQtTranslation()
    {
        {
            LocalizationScope scope(zhCN);
            QCOMPARE(qtCancel(), QStringLiteral("取消"));
        }
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
    }
};

QTEST_GUILESS_MAIN(TestLocalizationScope)
#include "tst_localization_scope.moc"
