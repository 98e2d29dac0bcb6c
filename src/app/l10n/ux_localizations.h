/*
 * Gives the interface's text keys named getters, so that a view calls a method the compiler checks
 * instead of passing a string. A getter hands its key, and for some texts a list of values, to the
 * private text(), which asks the process-wide lookup first and the Chinese table second. load()
 * changes the locale for the whole process, and the object it returns carries no state; of() and
 * maybeOf() only find an accessor through the QObject parents. The property block mirrors the
 * getters that send a bare key, so a new key of that kind needs a property, a getter and an entry
 * in the Chinese table.
 */
#pragma once

#include "app/l10n/message_lookup.h"
#include "app/l10n/ux_locale.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <string_view>

// Every visible text of the interface, read in the locale loaded last.
//
// The accessor holds nothing: any instance reads the process-wide current locale,
// so an instance obtained before a locale change shows the new texts too. A key
// that the current table lacks, and every key before the first load, yields the
// Chinese text. Views take it from the LocalizationScope above them:
//
//     const auto& l10n = UxLocalizations::of(this);
//     button->setText(l10n.cancel());
//     action->setText(l10n.addItem(l10n.story()));
//
// and set their texts again on LocalizationScope::localeChanged.
//
// One read-only property per key that views read, named as the key. The keys
// "delete" and "export" are C++ keywords, so their getters end in "_".
class UxLocalizations {
    // Q_GADGET gives the class a static meta-object without making it a QObject, so it stays a
    // plain copyable value with no parent and no signals. That is why the properties have no
    // NOTIFY: code that reads them by name, through readOnGadget(), gets the text of the moment
    // and has to read again after a locale change. A property's name is only a token to moc, so it
    // may be a C++ keyword, while the function after READ has to be a valid identifier.
    Q_GADGET
    Q_PROPERTY(QString about READ about)
    Q_PROPERTY(QString account READ account)
    Q_PROPERTY(QString action READ action)
    Q_PROPERTY(QString add READ add)
    Q_PROPERTY(QString addFail READ addFail)
    Q_PROPERTY(QString addSuccess READ addSuccess)
    Q_PROPERTY(QString allPages READ allPages)
    Q_PROPERTY(QString allRightsReserved READ allRightsReserved)
    Q_PROPERTY(QString alreadyRunning READ alreadyRunning)
    Q_PROPERTY(QString autoLoginRefused READ autoLoginRefused)
    Q_PROPERTY(QString autoLoginUnreachable READ autoLoginUnreachable)
    Q_PROPERTY(QString bird READ bird)
    Q_PROPERTY(QString bird2 READ bird2)
    Q_PROPERTY(QString bold READ bold)
    Q_PROPERTY(QString cancel READ cancel)
    Q_PROPERTY(QString change READ change)
    Q_PROPERTY(QString childPage READ childPage)
    Q_PROPERTY(QString clear READ clear)
    Q_PROPERTY(QString clearFail READ clearFail)
    Q_PROPERTY(QString clearSuccess READ clearSuccess)
    Q_PROPERTY(QString clickToDownload READ clickToDownload)
    Q_PROPERTY(QString clickToSync READ clickToSync)
    Q_PROPERTY(QString close READ close)
    Q_PROPERTY(QString closeDialog READ closeDialog)
    Q_PROPERTY(QString color READ color)
    Q_PROPERTY(QString commonErrorMessage READ commonErrorMessage)
    Q_PROPERTY(QString confirm READ confirm)
    Q_PROPERTY(QString confirmClear READ confirmClear)
    Q_PROPERTY(QString confirmDelete READ confirmDelete)
    Q_PROPERTY(QString confirmDeleteNotebook READ confirmDeleteNotebook)
    Q_PROPERTY(QString confirmDeleteStory READ confirmDeleteStory)
    Q_PROPERTY(QString confirmRestore READ confirmRestore)
    Q_PROPERTY(QString confirmSyncToCloud READ confirmSyncToCloud)
    Q_PROPERTY(QString confirmSyncToLocal READ confirmSyncToLocal)
    Q_PROPERTY(QString created READ created)
    Q_PROPERTY(QString credentialStoreRefused READ credentialStoreRefused)
    Q_PROPERTY(QString credentialStoreWaiting READ credentialStoreWaiting)
    Q_PROPERTY(QString custom READ custom)
    Q_PROPERTY(QString customFont READ customFont)
    Q_PROPERTY(QString defaultNotebook READ defaultNotebook)
    Q_PROPERTY(QString defaultString READ defaultString)
    Q_PROPERTY(QString delete READ delete_)
    Q_PROPERTY(QString deleteSuccess READ deleteSuccess)
    Q_PROPERTY(QString deleted READ deleted)
    Q_PROPERTY(QString deviceOffline READ deviceOffline)
    Q_PROPERTY(QString downloadContent READ downloadContent)
    Q_PROPERTY(QString downloadError READ downloadError)
    Q_PROPERTY(QString downloadSuccess READ downloadSuccess)
    Q_PROPERTY(QString downloaded READ downloaded)
    Q_PROPERTY(QString downloading READ downloading)
    Q_PROPERTY(QString dryer READ dryer)
    Q_PROPERTY(QString edit READ edit)
    Q_PROPERTY(QString editor READ editor)
    Q_PROPERTY(QString editorBackground READ editorBackground)
    Q_PROPERTY(QString editorWidth READ editorWidth)
    Q_PROPERTY(QString emailOrUsername READ emailOrUsername)
    Q_PROPERTY(QString emptyData READ emptyData)
    Q_PROPERTY(QString export READ export_)
    Q_PROPERTY(QString exportFail READ exportFail)
    Q_PROPERTY(QString exportSuccess READ exportSuccess)
    Q_PROPERTY(QString extraLarge READ extraLarge)
    Q_PROPERTY(QString fan READ fan)
    Q_PROPERTY(QString feedback READ feedback)
    Q_PROPERTY(QString fileNotExist READ fileNotExist)
    Q_PROPERTY(QString firstSyncFinished READ firstSyncFinished)
    Q_PROPERTY(QString firstSyncRequired READ firstSyncRequired)
    Q_PROPERTY(QString fontFamily READ fontFamily)
    Q_PROPERTY(QString fontFamilyDownloadConfirm READ fontFamilyDownloadConfirm)
    Q_PROPERTY(QString fontFamilyDownloadHelp READ fontFamilyDownloadHelp)
    Q_PROPERTY(QString fontSize READ fontSize)
    Q_PROPERTY(QString fonts READ fonts)
    Q_PROPERTY(QString forgotPassword READ forgotPassword)
    Q_PROPERTY(QString fullWidth READ fullWidth)
    Q_PROPERTY(QString gotIt READ gotIt)
    Q_PROPERTY(QString group READ group)
    Q_PROPERTY(QString hidePassword READ hidePassword)
    Q_PROPERTY(QString history READ history)
    Q_PROPERTY(QString icon READ icon)
    Q_PROPERTY(QString imageTooLarge READ imageTooLarge)
    Q_PROPERTY(QString images READ images)
    Q_PROPERTY(QString import READ import)
    Q_PROPERTY(QString importFail READ importFail)
    Q_PROPERTY(QString importSuccess READ importSuccess)
    Q_PROPERTY(QString insertImage READ insertImage)
    Q_PROPERTY(QString invalidFormat READ invalidFormat)
    Q_PROPERTY(QString isAutoIndent READ isAutoIndent)
    Q_PROPERTY(QString isFollowSystemTheme READ isFollowSystemTheme)
    Q_PROPERTY(QString justNow READ justNow)
    Q_PROPERTY(QString keyboadShortcuts READ keyboadShortcuts)
    Q_PROPERTY(QString keyboadSoundEffect READ keyboadSoundEffect)
    Q_PROPERTY(QString lanuage READ lanuage)
    Q_PROPERTY(QString large READ large)
    Q_PROPERTY(QString lastSyncTime READ lastSyncTime)
    Q_PROPERTY(QString linkNotOpened READ linkNotOpened)
    Q_PROPERTY(QString loadFail READ loadFail)
    Q_PROPERTY(QString loadingText READ loadingText)
    Q_PROPERTY(QString login READ login)
    Q_PROPERTY(QString loginFail READ loginFail)
    Q_PROPERTY(QString logout READ logout)
    Q_PROPERTY(QString logoutFail READ logoutFail)
    Q_PROPERTY(QString longPressToChange READ longPressToChange)
    Q_PROPERTY(QString maximize READ maximize)
    Q_PROPERTY(QString medium READ medium)
    Q_PROPERTY(QString minimize READ minimize)
    Q_PROPERTY(QString minValueOne READ minValueOne)
    Q_PROPERTY(QString moreMenuName READ moreMenuName)
    Q_PROPERTY(QString no READ no)
    Q_PROPERTY(QString noAccount READ noAccount)
    Q_PROPERTY(QString noRecentIcons READ noRecentIcons)
    Q_PROPERTY(QString nextVersion READ nextVersion)
    Q_PROPERTY(QString noRestoreContent READ noRestoreContent)
    Q_PROPERTY(QString noSnapshot READ noSnapshot)
    Q_PROPERTY(QString notebook READ notebook)
    Q_PROPERTY(QString notebooks READ notebooks)
    Q_PROPERTY(QString numeric READ numeric)
    Q_PROPERTY(QString ocean READ ocean)
    Q_PROPERTY(QString off READ off)
    Q_PROPERTY(QString office READ office)
    Q_PROPERTY(QString offline READ offline)
    Q_PROPERTY(QString on READ on)
    Q_PROPERTY(QString openPageDeletedElsewhere READ openPageDeletedElsewhere)
    Q_PROPERTY(QString page READ page)
    Q_PROPERTY(QString pageOnDemandDescription READ pageOnDemandDescription)
    Q_PROPERTY(QString pageTitleName READ pageTitleName)
    Q_PROPERTY(QString pageTreeName READ pageTreeName)
    Q_PROPERTY(QString password READ password)
    Q_PROPERTY(QString pictureDamaged READ pictureDamaged)
    Q_PROPERTY(QString pictureNotAnImage READ pictureNotAnImage)
    Q_PROPERTY(QString preview READ preview)
    Q_PROPERTY(QString previousVersion READ previousVersion)
    Q_PROPERTY(QString privacy READ privacy)
    Q_PROPERTY(QString pureWhiteNoise READ pureWhiteNoise)
    Q_PROPERTY(QString rain READ rain)
    Q_PROPERTY(QString rain2 READ rain2)
    Q_PROPERTY(QString recentOpen READ recentOpen)
    Q_PROPERTY(QString redo READ redo)
    Q_PROPERTY(QString refresh READ refresh)
    Q_PROPERTY(QString releaseNotes READ releaseNotes)
    Q_PROPERTY(QString rememberPassword READ rememberPassword)
    Q_PROPERTY(QString requiredField READ requiredField)
    Q_PROPERTY(QString restartToTakeEffect READ restartToTakeEffect)
    Q_PROPERTY(QString restaurant READ restaurant)
    Q_PROPERTY(QString restore READ restore)
    Q_PROPERTY(QString restoreFail READ restoreFail)
    Q_PROPERTY(QString restorePage READ restorePage)
    Q_PROPERTY(QString restorePageGone READ restorePageGone)
    Q_PROPERTY(QString restoreStoryGone READ restoreStoryGone)
    Q_PROPERTY(QString restoreSuccess READ restoreSuccess)
    Q_PROPERTY(QString search READ search)
    Q_PROPERTY(QString searchHint READ searchHint)
    Q_PROPERTY(QString serviceUnreachable READ serviceUnreachable)
    Q_PROPERTY(QString sessionEnded READ sessionEnded)
    Q_PROPERTY(QString setting READ setting)
    Q_PROPERTY(QString settingKeptUnsent READ settingKeptUnsent)
    Q_PROPERTY(QString showPassword READ showPassword)
    Q_PROPERTY(QString shownTextReplacedElsewhere READ shownTextReplacedElsewhere)
    Q_PROPERTY(QString signUp READ signUp)
    Q_PROPERTY(QString small READ small)
    Q_PROPERTY(QString snapshotInterval READ snapshotInterval)
    Q_PROPERTY(QString snapshotIntervalHelp READ snapshotIntervalHelp)
    Q_PROPERTY(QString soundEffect READ soundEffect)
    Q_PROPERTY(QString soundEffectHelp READ soundEffectHelp)
    Q_PROPERTY(QString startInitialization READ startInitialization)
    Q_PROPERTY(QString storagePermission READ storagePermission)
    Q_PROPERTY(QString story READ story)
    Q_PROPERTY(QString stream READ stream)
    Q_PROPERTY(QString stream2 READ stream2)
    Q_PROPERTY(QString strikethrough READ strikethrough)
    Q_PROPERTY(QString sync READ sync)
    Q_PROPERTY(QString syncError READ syncError)
    Q_PROPERTY(QString syncStopped READ syncStopped)
    Q_PROPERTY(QString syncStoppedForOffline READ syncStoppedForOffline)
    Q_PROPERTY(QString syncSuccess READ syncSuccess)
    Q_PROPERTY(QString syncToCloud READ syncToCloud)
    Q_PROPERTY(QString syncToLocal READ syncToLocal)
    Q_PROPERTY(QString syncUnreachable READ syncUnreachable)
    Q_PROPERTY(QString syncing READ syncing)
    Q_PROPERTY(QString system READ system)
    Q_PROPERTY(QString systemFont READ systemFont)
    Q_PROPERTY(QString termsOfService READ termsOfService)
    Q_PROPERTY(QString theme READ theme)
    Q_PROPERTY(QString thunderstorm READ thunderstorm)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString toggleFlowMode READ toggleFlowMode)
    Q_PROPERTY(QString toggleNotebook READ toggleNotebook)
    Q_PROPERTY(QString toggleSideMenu READ toggleSideMenu)
    Q_PROPERTY(QString toggleTheme READ toggleTheme)
    Q_PROPERTY(QString train READ train)
    Q_PROPERTY(QString underwater READ underwater)
    Q_PROPERTY(QString undo READ undo)
    Q_PROPERTY(QString unsentPagesKeptInRecycleBin READ unsentPagesKeptInRecycleBin)
    Q_PROPERTY(QString pageNotStored READ pageNotStored)
    Q_PROPERTY(QString pageNotStoredDiskFull READ pageNotStoredDiskFull)
    Q_PROPERTY(QString pageNotStoredNotWritable READ pageNotStoredNotWritable)
    Q_PROPERTY(QString unstoredCloseConfirm READ unstoredCloseConfirm)
    Q_PROPERTY(QString unstoredSignOutConfirm READ unstoredSignOutConfirm)
    Q_PROPERTY(QString untitledPage READ untitledPage)
    Q_PROPERTY(QString untitledStory READ untitledStory)
    Q_PROPERTY(QString updateFail READ updateFail)
    Q_PROPERTY(QString updateSuccess READ updateSuccess)
    Q_PROPERTY(QString uploadFail READ uploadFail)
    Q_PROPERTY(QString uploadSuccess READ uploadSuccess)
    Q_PROPERTY(QString uploading READ uploading)
    Q_PROPERTY(QString waves READ waves)
    Q_PROPERTY(QString welcomeString READ welcomeString)
    Q_PROPERTY(QString whiteNoise READ whiteNoise)
    Q_PROPERTY(QString whiteNoiseDownloadConfirm READ whiteNoiseDownloadConfirm)
    Q_PROPERTY(QString whiteNoiseNotDownloaded READ whiteNoiseNotDownloaded)
    Q_PROPERTY(QString wide READ wide)
    Q_PROPERTY(QString wordCountName READ wordCountName)
    Q_PROPERTY(QString writeSomething READ writeSomething)
    Q_PROPERTY(QString writing READ writing)
    Q_PROPERTY(QString yes READ yes)
    Q_PROPERTY(QString zenMode READ zenMode)

  public:
    // Registers the locale's table when one fits and makes the locale current.
    // A locale without a table still becomes current; every text is then Chinese.
    static UxLocalizations load(const UxLocale& locale);
    // The accessor of the nearest LocalizationScope at or above the context, found
    // as the object itself or a direct child of it or of one of its ancestors.
    // Having none is a programming error and aborts.
    static const UxLocalizations& of(const QObject* context);
    // The same, or nullptr when there is no scope.
    static const UxLocalizations* maybeOf(const QObject* context);
    // "zh_CN", "en_US", ...: the locale loaded last; empty before the first load.
    static QString currentLocaleName();

    // With "en_US" current, this asks the process lookup for "about" in "en_US" with no arguments.
    // If that gives nothing, the same key goes to the Chinese table. The bare-key getters below
    // take the same path and differ only in the key. A getter with a mistyped key still compiles;
    // the mistake shows only when the text is read, as a failed assertion or an empty string.
    QString about() const { return text(u"about"); }
    QString account() const { return text(u"account"); }
    QString action() const { return text(u"action"); }
    QString add() const { return text(u"add"); }
    // Neither this key nor addSuccess is given the item's name, so a view that wants to name the
    // item has to do so outside these texts. addItem() is the one that takes a name.
    QString addFail() const { return text(u"addFail"); }
    QString addSuccess() const { return text(u"addSuccess"); }
    QString allPages() const { return text(u"allPages"); }
    QString allRightsReserved() const { return text(u"allRightsReserved"); }
    QString alreadyRunning() const { return text(u"alreadyRunning"); }
    // A refusal and an unreachable service are separate keys, and the accessor knows nothing of
    // what happened. The caller has to tell the two cases apart before it picks a getter.
    QString autoLoginRefused() const { return text(u"autoLoginRefused"); }
    QString autoLoginUnreachable() const { return text(u"autoLoginUnreachable"); }
    // bird and bird2 are two independent keys. When the current table lacks "bird2", text() asks
    // the Chinese table for "bird2" and does not try "bird" in the current language. The same goes
    // for rain2 and stream2.
    QString bird() const { return text(u"bird"); }
    QString bird2() const { return text(u"bird2"); }
    QString bold() const { return text(u"bold"); }
    // The fallback works key by key, not table by table. If the current table has "cancel" but
    // lacks "confirm", a dialog with both buttons shows one in the current language and the other
    // in Chinese, so a partly filled table gives a mixed interface rather than an error.
    QString cancel() const { return text(u"cancel"); }
    QString change() const { return text(u"change"); }
    QString childPage() const { return text(u"childPage"); }
    // A verb as a name does not make the getter an action: this only reads the label and clears
    // nothing. close(), delete_(), undo(), sync() and the toggle getters are likewise const reads
    // that can be called at any time, for instance again whenever the locale changes.
    QString clear() const { return text(u"clear"); }
    QString clearFail() const { return text(u"clearFail"); }
    QString clearSuccess() const { return text(u"clearSuccess"); }
    QString clickToDownload() const { return text(u"clickToDownload"); }
    QString clickToSync() const { return text(u"clickToSync"); }
    QString close() const { return text(u"close"); }
    QString closeDialog() const { return text(u"closeDialog"); }
    QString color() const { return text(u"color"); }
    QString commonErrorMessage() const { return text(u"commonErrorMessage"); }
    QString confirm() const { return text(u"confirm"); }
    // The question does not say what is to be cleared, since nothing is passed with the key. The
    // confirm getters that follow work the same way: the subject is part of the key, as in
    // confirmDeleteNotebook and confirmDeleteStory, so a new kind of subject needs a new key
    // rather than an argument.
    QString confirmClear() const { return text(u"confirmClear"); }
    QString confirmDelete() const { return text(u"confirmDelete"); }
    QString confirmDeleteNotebook() const { return text(u"confirmDeleteNotebook"); }
    QString confirmDeleteStory() const { return text(u"confirmDeleteStory"); }
    QString confirmRestore() const { return text(u"confirmRestore"); }
    // This and confirmSyncToLocal ask about opposite directions but have the same signature, so
    // the compiler cannot notice when they are exchanged. The getter has to match the transfer
    // that the caller starts once the user agrees; syncToCloud and syncToLocal form the same kind
    // of pair.
    QString confirmSyncToCloud() const { return text(u"confirmSyncToCloud"); }
    QString confirmSyncToLocal() const { return text(u"confirmSyncToLocal"); }
    QString created() const { return text(u"created"); }
    QString credentialStoreRefused() const { return text(u"credentialStoreRefused"); }
    QString credentialStoreWaiting() const { return text(u"credentialStoreWaiting"); }
    QString custom() const { return text(u"custom"); }
    QString customFont() const { return text(u"customFont"); }
    QString defaultNotebook() const { return text(u"defaultNotebook"); }
    // An ordinary key like the others, not the value that stands in for a missing text. What
    // text() returns when no table has the key is an empty QString.
    QString defaultString() const { return text(u"defaultString"); }
    // Only the C++ name carries the underscore. The key sent is "delete", which is also the
    // property's name, so code that reads by property name uses "delete" and code that calls the
    // method uses delete_(). Writing the underscore into the key as well would ask the tables for
    // a different entry.
    QString delete_() const { return text(u"delete"); }
    QString deleteSuccess() const { return text(u"deleteSuccess"); }
    QString deleted() const { return text(u"deleted"); }
    QString deviceOffline() const { return text(u"deviceOffline"); }
    QString downloadContent() const { return text(u"downloadContent"); }
    QString downloadError() const { return text(u"downloadError"); }
    QString downloadSuccess() const { return text(u"downloadSuccess"); }
    QString downloaded() const { return text(u"downloaded"); }
    // No figures go with this key, so it can only say that a download is running.
    // exportDownloading() is the getter that takes a count done and a total.
    QString downloading() const { return text(u"downloading"); }
    QString dryer() const { return text(u"dryer"); }
    QString edit() const { return text(u"edit"); }
    QString editor() const { return text(u"editor"); }
    QString editorBackground() const { return text(u"editorBackground"); }
    QString editorWidth() const { return text(u"editorWidth"); }
    QString emailOrUsername() const { return text(u"emailOrUsername"); }
    // The text to show where there is no data. The getter itself does not return an empty value,
    // so a view must test its data and not this string.
    QString emptyData() const { return text(u"emptyData"); }
    // The key is "export" without the underscore. Reading the property `export` and calling
    // export_() end in the same lookup.
    QString export_() const { return text(u"export"); }
    QString exportFail() const { return text(u"exportFail"); }
    QString exportSuccess() const { return text(u"exportSuccess"); }
    QString extraLarge() const { return text(u"extraLarge"); }
    QString fan() const { return text(u"fan"); }
    QString feedback() const { return text(u"feedback"); }
    QString fileNotExist() const { return text(u"fileNotExist"); }
    QString firstSyncFinished() const { return text(u"firstSyncFinished"); }
    QString firstSyncRequired() const { return text(u"firstSyncRequired"); }
    QString fontFamily() const { return text(u"fontFamily"); }
    // No font name or file size is passed, so neither the question here nor the help text after it
    // can mention the chosen font through an argument.
    QString fontFamilyDownloadConfirm() const { return text(u"fontFamilyDownloadConfirm"); }
    QString fontFamilyDownloadHelp() const { return text(u"fontFamilyDownloadHelp"); }
    QString fontSize() const { return text(u"fontSize"); }
    // The label of the font files' group in the open-file dialog.
    QString fonts() const { return text(u"fonts"); }
    QString forgotPassword() const { return text(u"forgotPassword"); }
    QString fullWidth() const { return text(u"fullWidth"); }
    QString gotIt() const { return text(u"gotIt"); }
    QString group() const { return text(u"group"); }
    QString hidePassword() const { return text(u"hidePassword"); }
    QString history() const { return text(u"history"); }
    QString icon() const { return text(u"icon"); }
    // Takes no measurements, unlike pictureTooLarge(), which is given the picture's width and
    // height. The two use different keys, so rewording one in the tables leaves the other as it
    // was.
    QString imageTooLarge() const { return text(u"imageTooLarge"); }
    // The label of the pictures' group in the open-file dialog.
    QString images() const { return text(u"images"); }
    // `import` needs no trailing underscore. C++20 gives the word a special meaning only at the
    // start of an import declaration, and elsewhere it is an ordinary identifier, whereas `delete`
    // and `export` are reserved everywhere.
    QString import() const { return text(u"import"); }
    // The cause of the failure is not passed along, so this text is the same for each failed
    // import. A caller with a more precise reason needs another getter, such as
    // textFileUnreadable(), which takes one.
    QString importFail() const { return text(u"importFail"); }
    QString importSuccess() const { return text(u"importSuccess"); }
    QString insertImage() const { return text(u"insertImage"); }
    QString invalidFormat() const { return text(u"invalidFormat"); }
    // Returns the option's label, not its state, in spite of the "is" in the name; the same is
    // true of isFollowSystemTheme(). A QString does not convert to bool, so using either one as a
    // condition fails to compile instead of testing as true.
    QString isAutoIndent() const { return text(u"isAutoIndent"); }
    QString isFollowSystemTheme() const { return text(u"isFollowSystemTheme"); }
    QString justNow() const { return text(u"justNow"); }
    // The key is matched by its exact spelling, which appears in the property, in the getter's
    // name and in the literal. To rename it, change the literal together with the entries in the
    // tables; a change in the literal alone makes the lookup ask for another key. This applies
    // equally to keyboadSoundEffect and lanuage.
    QString keyboadShortcuts() const { return text(u"keyboadShortcuts"); }
    QString keyboadSoundEffect() const { return text(u"keyboadSoundEffect"); }
    QString lanuage() const { return text(u"lanuage"); }
    QString large() const { return text(u"large"); }
    // The time itself is not an argument. A view that shows it has to format it and place it
    // beside this text, and has to format it again itself when the locale changes.
    QString lastSyncTime() const { return text(u"lastSyncTime"); }
    QString linkNotOpened() const { return text(u"linkNotOpened"); }
    QString loadFail() const { return text(u"loadFail"); }
    QString loadingText() const { return text(u"loadingText"); }
    QString login() const { return text(u"login"); }
    // One text for a failed login, with no room for a reason. sessionEnded and serviceUnreachable
    // are separate keys for the caller to choose when it knows more.
    QString loginFail() const { return text(u"loginFail"); }
    QString logout() const { return text(u"logout"); }
    QString logoutFail() const { return text(u"logoutFail"); }
    QString longPressToChange() const { return text(u"longPressToChange"); }
    QString maximize() const { return text(u"maximize"); }
    QString medium() const { return text(u"medium"); }
    QString minimize() const { return text(u"minimize"); }
    // The limit is part of the wording, not a value passed in. If a field's minimum changed, the
    // tables would need a new text, whereas lengthRangeMessage() sends its limits as arguments.
    QString minValueOne() const { return text(u"minValueOne"); }
    QString moreMenuName() const { return text(u"moreMenuName"); }
    QString no() const { return text(u"no"); }
    QString noAccount() const { return text(u"noAccount"); }
    QString noRecentIcons() const { return text(u"noRecentIcons"); }
    QString nextVersion() const { return text(u"nextVersion"); }
    QString noRestoreContent() const { return text(u"noRestoreContent"); }
    QString noSnapshot() const { return text(u"noSnapshot"); }
    // Singular and plural are two keys here, and the caller picks one. text() receives no count
    // from either, unlike minutes(), where the count goes with the key and the wording can depend
    // on it.
    QString notebook() const { return text(u"notebook"); }
    QString notebooks() const { return text(u"notebooks"); }
    QString numeric() const { return text(u"numeric"); }
    QString ocean() const { return text(u"ocean"); }
    // The word for a state, not the state. The caller chooses between the two, as in `enabled ?
    // l10n.on() : l10n.off()`, and has to choose again when either the state or the locale
    // changes.
    QString off() const { return text(u"off"); }
    QString office() const { return text(u"office"); }
    QString offline() const { return text(u"offline"); }
    QString on() const { return text(u"on"); }
    QString openPageDeletedElsewhere() const { return text(u"openPageDeletedElsewhere"); }
    QString page() const { return text(u"page"); }
    QString pageOnDemandDescription() const { return text(u"pageOnDemandDescription"); }
    QString pageTitleName() const { return text(u"pageTitleName"); }
    QString pageTreeName() const { return text(u"pageTreeName"); }
    QString password() const { return text(u"password"); }
    // Carries no file name or size. The caller decides which refusal applies, and only
    // pictureTooLarge() has values to fill in.
    QString pictureDamaged() const { return text(u"pictureDamaged"); }
    QString pictureNotAnImage() const { return text(u"pictureNotAnImage"); }
    QString preview() const { return text(u"preview"); }
    QString previousVersion() const { return text(u"previousVersion"); }
    QString privacy() const { return text(u"privacy"); }
    QString pureWhiteNoise() const { return text(u"pureWhiteNoise"); }
    QString rain() const { return text(u"rain"); }
    QString rain2() const { return text(u"rain2"); }
    QString recentOpen() const { return text(u"recentOpen"); }
    QString redo() const { return text(u"redo"); }
    QString refresh() const { return text(u"refresh"); }
    QString releaseNotes() const { return text(u"releaseNotes"); }
    QString rememberPassword() const { return text(u"rememberPassword"); }
    QString requiredField() const { return text(u"requiredField"); }
    QString restartToTakeEffect() const { return text(u"restartToTakeEffect"); }
    QString restaurant() const { return text(u"restaurant"); }
    QString restore() const { return text(u"restore"); }
    QString restoreFail() const { return text(u"restoreFail"); }
    QString restorePage() const { return text(u"restorePage"); }
    // Separate keys for a page and a story, so the caller has to know which of them is gone.
    // Neither text is given a title.
    QString restorePageGone() const { return text(u"restorePageGone"); }
    QString restoreStoryGone() const { return text(u"restoreStoryGone"); }
    QString restoreSuccess() const { return text(u"restoreSuccess"); }
    QString search() const { return text(u"search"); }
    QString searchHint() const { return text(u"searchHint"); }
    QString serviceUnreachable() const { return text(u"serviceUnreachable"); }
    QString sessionEnded() const { return text(u"sessionEnded"); }
    QString setting() const { return text(u"setting"); }
    QString settingKeptUnsent() const { return text(u"settingKeptUnsent"); }
    QString showPassword() const { return text(u"showPassword"); }
    QString shownTextReplacedElsewhere() const { return text(u"shownTextReplacedElsewhere"); }
    QString signUp() const { return text(u"signUp"); }
    QString small() const { return text(u"small"); }
    // The label alone. The help text has its own key, and the permitted range comes from
    // snapshotIntervalRange(), the only one of the three that takes a value.
    QString snapshotInterval() const { return text(u"snapshotInterval"); }
    QString snapshotIntervalHelp() const { return text(u"snapshotIntervalHelp"); }
    QString soundEffect() const { return text(u"soundEffect"); }
    QString soundEffectHelp() const { return text(u"soundEffectHelp"); }
    QString startInitialization() const { return text(u"startInitialization"); }
    QString storagePermission() const { return text(u"storagePermission"); }
    // In `l10n.addItem(l10n.story())` this lookup runs first, and its result becomes the single
    // argument of the second. Each lookup falls back on its own: if the current table has
    // "addItem" but lacks "story", the Chinese noun lands inside the translated phrase. A noun
    // used this way therefore needs its entry as much as the phrase does.
    QString story() const { return text(u"story"); }
    QString stream() const { return text(u"stream"); }
    QString stream2() const { return text(u"stream2"); }
    QString strikethrough() const { return text(u"strikethrough"); }
    QString sync() const { return text(u"sync"); }
    QString syncError() const { return text(u"syncError"); }
    // syncStopped, syncStoppedForOffline and syncUnreachable are chosen by the caller. Nothing
    // here looks at the connection, so the plain form does not turn into the offline one by
    // itself.
    QString syncStopped() const { return text(u"syncStopped"); }
    QString syncStoppedForOffline() const { return text(u"syncStoppedForOffline"); }
    QString syncSuccess() const { return text(u"syncSuccess"); }
    QString syncToCloud() const { return text(u"syncToCloud"); }
    QString syncToLocal() const { return text(u"syncToLocal"); }
    QString syncUnreachable() const { return text(u"syncUnreachable"); }
    QString syncing() const { return text(u"syncing"); }
    QString system() const { return text(u"system"); }
    QString systemFont() const { return text(u"systemFont"); }
    QString termsOfService() const { return text(u"termsOfService"); }
    QString theme() const { return text(u"theme"); }
    QString thunderstorm() const { return text(u"thunderstorm"); }
    QString title() const { return text(u"title"); }
    QString toggleFlowMode() const { return text(u"toggleFlowMode"); }
    QString toggleNotebook() const { return text(u"toggleNotebook"); }
    QString toggleSideMenu() const { return text(u"toggleSideMenu"); }
    QString toggleTheme() const { return text(u"toggleTheme"); }
    QString train() const { return text(u"train"); }
    QString underwater() const { return text(u"underwater"); }
    QString undo() const { return text(u"undo"); }
    // No page count is passed, so the wording has to hold for one page as well as for many.
    QString unsentPagesKeptInRecycleBin() const { return text(u"unsentPagesKeptInRecycleBin"); }
    // The form without a cause; the two getters after it name one. The caller has to map its
    // storage error to one of the three, and this one fits when the cause is neither a full disk
    // nor a place that cannot be written. None of them is given the page's title.
    QString pageNotStored() const { return text(u"pageNotStored"); }
    QString pageNotStoredDiskFull() const { return text(u"pageNotStoredDiskFull"); }
    QString pageNotStoredNotWritable() const { return text(u"pageNotStoredNotWritable"); }
    // Closing and signing out have separate questions because the key is all that text() gets: it
    // cannot learn from the call which action is about to happen.
    QString unstoredCloseConfirm() const { return text(u"unstoredCloseConfirm"); }
    QString unstoredSignOutConfirm() const { return text(u"unstoredSignOutConfirm"); }
    // The result is a QString of its own, fixed at the moment of the call. If it were saved as a
    // page's real title, it would stay in that language after a locale change, so a view that
    // wants the placeholder to follow the locale has to ask for it each time it shows an untitled
    // page.
    QString untitledPage() const { return text(u"untitledPage"); }
    QString untitledStory() const { return text(u"untitledStory"); }
    QString updateFail() const { return text(u"updateFail"); }
    QString updateSuccess() const { return text(u"updateSuccess"); }
    QString uploadFail() const { return text(u"uploadFail"); }
    QString uploadSuccess() const { return text(u"uploadSuccess"); }
    QString uploading() const { return text(u"uploading"); }
    QString waves() const { return text(u"waves"); }
    QString welcomeString() const { return text(u"welcomeString"); }
    QString whiteNoise() const { return text(u"whiteNoise"); }
    QString whiteNoiseDownloadConfirm() const { return text(u"whiteNoiseDownloadConfirm"); }
    // The question of the white-noise switch when the current recording is not here.
    QString whiteNoiseNotDownloaded() const { return text(u"whiteNoiseNotDownloaded"); }
    QString wide() const { return text(u"wide"); }
    // Only the name of the figure. The number is not passed, so the view shows it separately.
    QString wordCountName() const { return text(u"wordCountName"); }
    QString writeSomething() const { return text(u"writeSomething"); }
    QString writing() const { return text(u"writing"); }
    QString yes() const { return text(u"yes"); }
    // The last getter that sends a bare key. Those below send values with it, and the ones that
    // take them from the caller could not be properties, since a READ function is called without
    // arguments.
    QString zenMode() const { return text(u"zenMode"); }

    // The key "addItem" applied to an item's name ("添加" + name in Chinese).
    QString addItem(const QString& name) const { return text(u"addItem", {name}); }
    // The key "editItem" applied to an item's name ("编辑" + name in Chinese).
    QString editItem(const QString& name) const { return text(u"editItem", {name}); }
    // The allowed length of a title: always 1 to 100 ("长度为1-100" in Chinese).
    QString lengthRangeMessage() const { return text(u"lengthRangeMessage", {1, 100}); }
    // The unit after a count of minutes shown apart from it ("minute" for 1 in
    // English, "分钟" for any count in Chinese).
    QString minutes(qint64 count) const { return text(u"minutes", {count}); }
    // The key "pagesReplacedElsewhere": `count` pages whose unsent text or
    // title the account's replaced, of which `titles` are named, each with
    // the writer's own title that went beside it in `keptTitles` ("" where
    // the title stayed).
    QString pagesReplacedElsewhere(qint64 count, const QStringList& titles,
                                   const QStringList& keptTitles) const
    {
        // The order of the values is a contract with the tables, which receive them without names:
        // the count, then the two lists, each as one value. The lists are read in parallel, so the
        // caller has to keep them equally long and put "" where nothing was kept. With titles
        // {"A", "B"} and kept titles {"", "Old B"}, leaving out the "" would move "Old B" to page
        // A.
        return text(u"pagesReplacedElsewhere", {count, titles, keptTitles});
    }

    // The loading card's count of the pages an export downloads first.
    QString exportDownloading(qint64 done, qint64 total) const
    {
        // Done comes first and total second. Both are qint64, so exchanging them compiles: 3 of 10
        // pages has to arrive as {3, 10}, and {10, 3} would report more pages done than there are.
        return text(u"exportDownloading", {done, total});
    }
    // An export that wrote nothing since `count` pages' texts could not be
    // downloaded, of which `titles` are named.
    QString exportNotDownloaded(qint64 count, const QStringList& titles) const
    {
        // The count travels apart from the titles because it may be larger than the list: 12 pages
        // with 3 titles named go as {12, titles}. Deriving it from the list's length would report
        // 3.
        return text(u"exportNotDownloaded", {count, titles});
    }
    // An export that wrote nothing since `count` pages' texts are only on the
    // account and the device is offline.
    QString exportOfflineNotDownloaded(qint64 count) const
    {
        // Sends no titles, unlike exportNotDownloaded(), so the text can tell how many pages are
        // concerned but not which ones.
        return text(u"exportOfflineNotDownloaded", {count});
    }
    // A text file that a drop refused, by its name (and the file system's reason).
    QString textFileEmpty(const QString& name) const { return text(u"textFileEmpty", {name}); }
    // A picture too large to be shown even scaled down, by its own width and
    // height (see pictureNotAnImage and pictureDamaged for the other refusals).
    QString pictureTooLarge(qint64 width, qint64 height) const
    {
        // Width goes before height, and nothing in the types guards the order. The values should
        // be the picture's own size, not the scaled one: a picture of 30000 by 200 goes as {30000,
        // 200}.
        return text(u"pictureTooLarge", {width, height});
    }
    // The search's note that the texts of `count` pages, only on the
    // account, were not searched, and how to bring them here.
    QString searchOnlyOnAccount(qint64 count) const
    {
        // The number goes in unformatted, so that the wording for 1 and for many can be settled
        // where the text is looked up and not in the view.
        return text(u"searchOnlyOnAccount", {count});
    }
    // The snapshot interval allowed: 1 to `maximum` minutes.
    QString snapshotIntervalRange(qint64 maximum) const
    {
        // Only the upper limit is an argument; the lower limit of 1 has to be in the wording. For
        // a maximum of 60 the list is {60}, where lengthRangeMessage() sends both ends.
        return text(u"snapshotIntervalRange", {maximum});
    }
    // The name is inserted as the caller gives it. Nothing here shortens a path to its last part,
    // so pass what the user should see.
    QString textFileNotText(const QString& name) const { return text(u"textFileNotText", {name}); }
    QString textFileUnknownEncoding(const QString& name) const
    {
        // Kept apart from textFileNotText() so that the user can be told that the encoding was not
        // recognised rather than that the file holds no text. The caller makes that distinction.
        return text(u"textFileUnknownEncoding", {name});
    }
    QString textFileUnreadable(const QString& name, const QString& reason) const
    {
        // The name comes first and the reason second, and both are strings, so an exchange would
        // go unnoticed by the compiler. The reason is not looked up in any table: it appears in
        // whatever language the caller received it, even inside a translated sentence.
        return text(u"textFileUnreadable", {name, reason});
    }
    // A text file in UTF-16 without its byte-order mark, by its name.
    QString textFileUnmarkedUtf16(const QString& name) const
    {
        // A key of its own beside textFileUnknownEncoding(), for the case where the caller can say
        // which encoding it suspects.
        return text(u"textFileUnmarkedUtf16", {name});
    }
    // A dropped file of a kind a page does not take, by its name.
    QString droppedFileNotTaken(const QString& name) const
    {
        // Passes the name alone. Which kinds a page does take is not an argument, so the wording
        // has to state them itself if it names them.
        return text(u"droppedFileNotTaken", {name});
    }

  private:
    // Static because an instance has nothing to contribute, and private so that a view cannot ask
    // for a key without a getter. The key is a view that owns no characters; the getters pass
    // literals, which live as long as the program. The default gives bare-key getters an empty
    // argument list, a temporary that lasts until the call is complete, which is enough because
    // the result is returned by value.
    static QString text(std::u16string_view key, const MessageArgs& args = {});
};
