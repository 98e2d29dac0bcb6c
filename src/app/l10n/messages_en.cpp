/*
 * Supplies the English wording as a constant table that pairs a key with either a fixed text or
 * one of the functions defined before it. A lookup finds the entry by key, and MessageEntry::apply
 * returns the text or calls the function with the caller's arguments, which are read by position.
 * The functions keep no state: they join literals with argument texts, and where grammar depends
 * on a count they choose the wording through the plural helpers. Other code reaches all of this
 * through englishMessages.
 */
#include "app/l10n/messages_all.h"

#include <QStringList>

#include <algorithm>

// The English table. It lacks "moveToRecycler", which nothing reads. Every text is
// shown to English-speaking writers as it stands here: keep the spelling and the
// blanks right (the keys keep their own spellings, "lanuage" and "keyboad" among
// them). "welcomeString" ends in a no-break space, so that the user name beside it
// keeps its distance: a plain blank at the end of a label is not drawn.

namespace {

// Argument 0 opens the sentence, so its capital letter has to come from the caller: "Export" gives
// "Export failed, please try again~". A missing argument counts as "", and the text then starts
// with the blank.
QString actionFail(const MessageArgs& args)
{
    // The QString that messageArg returns lives until the end of this whole expression, so the
    // view that joinMessage takes of it is still valid while the parts are copied. Keeping such a
    // view in a variable first would leave it pointing at freed text. The functions below that
    // pass a call's result straight to joinMessage rely on the same rule.
    return joinMessage({messageArg(args, 0), u" failed, please try again~"});
}
// Takes the same kind of argument as actionFail, so one word has to read well before both endings:
// "Export" gives "Export succeeded~".
QString actionSuccess(const MessageArgs& args)
{
    return joinMessage({messageArg(args, 0), u" succeeded~"});
}
// The blank after the verb belongs to the literal, because joinMessage puts nothing between its
// parts: "card" gives "Add card". The argument's letter case stays as the caller wrote it.
QString addItem(const MessageArgs& args)
{
    return joinMessage({u"Add ", messageArg(args, 0)});
}
// "page" gives "Delete page". The questions that ask for consent are fixed texts under keys of
// their own, such as "confirmDelete" and "confirmDeleteStory", and do not pass through here.
QString deleteItem(const MessageArgs& args)
{
    return joinMessage({u"Delete ", messageArg(args, 0)});
}
// A number is accepted as well as a word, since messageArg writes both 3 and 3.0 as "3": either
// gives "Edit 3".
QString editItem(const MessageArgs& args)
{
    return joinMessage({u"Edit ", messageArg(args, 0)});
}
// The argument comes first here, so the literal carries the blank in front: "Notebook" gives
// "Notebook exists".
QString itemExist(const MessageArgs& args)
{
    return joinMessage({messageArg(args, 0), u" exists"});
}
// Argument 0 is the lower bound and argument 1 the upper: 6 and 20 give "Length 6-20". The two are
// written in the order they arrive, without being compared, so the caller must keep that order.
QString lengthRangeMessage(const MessageArgs& args)
{
    return joinMessage({u"Length ", messageArg(args, 0), u"-", messageArg(args, 1)});
}
// The unit after a count shown on its own (the snapshot interval's field).
QString minutes(const MessageArgs& args)
{
    // Only the unit is returned, never the number. 1 and 1.0 give "minute"; 0, 5 and 1.5 give
    // "minutes". The count must arrive as a number, because the text "1" falls into the other form
    // and gives "minutes".
    return pluralFormOf(args.value(0)) == PluralForm::one ? QStringLiteral("minute")
                                                          : QStringLiteral("minutes");
}
// The noun is used as given and no plural is made from it: "tag" gives "No tag", and a plural has
// to be passed as one.
QString noItem(const MessageArgs& args)
{
    return joinMessage({u"No ", messageArg(args, 0)});
}
// The argument stands in the middle, so both literals carry a blank on the side facing it. "This"
// calls for a singular noun: "story" gives "This story does not exist."
QString notExist(const MessageArgs& args)
{
    return joinMessage({u"This ", messageArg(args, 0), u" does not exist."});
}
// 0 gives the whole sentence "There are no notebooks", 1 gives "1 notebook", and 12 gives "12
// notebooks". The first two come back as written here, without the count being inserted, so the
// digit in "1 notebook" is part of the text. In the third the count is put before the suffix,
// which must therefore begin with a blank.
QString noteCountMessage(const MessageArgs& args)
{
    return pluralMessage(args.value(0), u"There are no notebooks", u"1 notebook", u" notebooks");
}
// Works like noteCountMessage. A count given as 2.0 still reads "2 pages", because messageArg
// drops the empty fraction.
QString pageCountMessage(const MessageArgs& args)
{
    return pluralMessage(args.value(0), u"There are no pages", u"1 page", u" pages");
}
// The pages whose text or title, not sent from here yet, the account's
// replaced: argument 0 the number of pages, 1 the titles of those named, 2
// beside each the title it had on this machine before ("" where it stayed).
QString pagesReplacedElsewhere(const MessageArgs& args)
{
    // A missing or unsuitable argument converts to an empty list, so the loop below simply runs
    // zero times.
    const QStringList titles = args.value(1).toStringList();
    const QStringList kept = args.value(2).toStringList();
    QStringList named;
    // The two lists are matched by position. value(i) gives "" beyond the end of the kept titles,
    // so that list may be the shorter one, and at(i) is reached only after value(i) was found
    // non-empty, which proves the index valid. Title "Two" with kept title "Old" gives “Two”
    // (titled “Old” on this computer).
    for (qsizetype i = 0; i < titles.size(); ++i)
        named << (kept.value(i).isEmpty()
                      ? joinMessage({u"\u201c", titles.at(i), u"\u201d"})
                      : joinMessage({u"\u201c", titles.at(i), u"\u201d (titled \u201c",
                                     kept.at(i), u"\u201d on this computer)"}));
    // The count can exceed the titles, since only some pages may be named. Taking the larger value
    // covers the reverse case: a missing count converts to 0, and with two titles the result is 2.
    // The subtraction further down therefore cannot go negative.
    const qsizetype count = std::max<qsizetype>(args.value(0).toLongLong(), named.size());
    // Both sentences start with this part. It is a view of a literal, which lasts as long as the
    // program, so it stays valid in a variable where a view of a temporary string would not.
    const QStringView lead = u"Another device's changes reached the account before yours and "
                             u"replaced what you had not sent yet in ";
    // A count of at most 1 means there is at most one title, so none is lost by showing just the
    // first. value(0) gives an empty string when no title came, where at(0) would be out of range.
    if (count <= 1)
        return joinMessage(
            {lead, named.value(0), u". What you wrote is kept in the page's History."});
    QString list = named.join(u", ");
    // With a count of 5 and three titles the list ends in " and 2 more"; with as many titles as
    // pages it stays as joined. The new string is complete before it replaces the old one, so list
    // can be both a part and the target.
    if (count > named.size())
        list = joinMessage({list, u" and ", QString::number(count - named.size()), u" more"});
    // For count 3 with the titles "One" and "Two" and the kept titles "" and "Old", the list part
    // reads “One”, “Two” (titled “Old” on this computer) and 1 more.
    return joinMessage({lead, QString::number(count), u" pages: ", list,
                        u". What you wrote is kept in each page's History."});
}
// A picture too large to be shown even scaled down: its width and height.
QString pictureTooLarge(const MessageArgs& args)
{
    // 30000 and 20000 give "(30000 × 20000 pixels)". The numbers are written as plain digits,
    // without separators between thousands.
    return joinMessage({u"This picture is too large to be shown (", messageArg(args, 0),
                        u" \u00d7 ", messageArg(args, 1), u" pixels)."});
}
// The pages whose texts the search could not read: they are only on the account.
QString searchOnlyOnAccount(const MessageArgs& args)
{
    if (pluralFormOf(args.value(0)) == PluralForm::one)
        return QStringLiteral(
            "The text of 1 page was not searched: it is still only on the account. To search it, "
            "bring it to this computer: open the page and press \u201cDownload Content\u201d "
            "(or the download mark of its row in the tree), or export its story.");
    // Every count but 1 comes here, 0 included, which would read "The texts of 0 pages". The
    // advice also names the notebook, since several pages need not share a story.
    return joinMessage(
        {u"The texts of ", messageArg(args, 0),
         u" pages were not searched: they are still only on the account. To search them, bring "
         u"them to this computer: open each page and press \u201cDownload Content\u201d (or the "
         u"download mark of its row in the tree), or export their story or notebook."});
}
// The longest snapshot interval that can be kept, in minutes.
QString snapshotIntervalRange(const MessageArgs& args)
{
    // Only the upper bound is an argument: 60 gives "From 1 to 60 minutes". The lower bound is
    // part of the text, as it is in "snapshotIntervalHelp", so a different minimum means changing
    // both.
    return joinMessage({u"From 1 to ", messageArg(args, 0), u" minutes"});
}
// The irregular plural is why whole forms are passed and no "s" is added by rule: 1 gives "1
// story", 4 gives "4 stories".
QString storyCountMessage(const MessageArgs& args)
{
    return pluralMessage(args.value(0), u"There are no stories", u"1 story", u" stories");
}
// The caller passes a mode's name ready for display: "Zen Mode" gives "Switch to Zen Mode".
QString switchEditorMode(const MessageArgs& args)
{
    return joinMessage({u"Switch to ", messageArg(args, 0)});
}
// Has the frame of notExist with another ending, so the same singular nouns fit both: "page" gives
// "This page is unavailable."
QString unavailable(const MessageArgs& args)
{
    return joinMessage({u"This ", messageArg(args, 0), u" is unavailable."});
}

// Argument 0 goes before "of" and argument 1 after it: 3 and 12 give "(3 of 12)...". Nothing here
// compares them, so swapped arguments would show as "(12 of 3)".
QString exportDownloading(const MessageArgs& args)
{
    return joinMessage({u"Downloading the pages' texts from the account (", messageArg(args, 0),
                        u" of ", messageArg(args, 1), u")..."});
}
// How many pages could not be downloaded, and the titles of the first few.
QString exportNotDownloaded(const MessageArgs& args)
{
    QStringList named;
    // toStringList returns its list by value and the loop keeps that list alive to its end, so it
    // does not matter that the QVariant it came from is gone sooner.
    for (const QString& title : args.value(1).toStringList())
        named << joinMessage({u"\u201c", title, u"\u201d"});
    // Guards the subtraction below in the same way as in pagesReplacedElsewhere: the total is
    // never less than the number of titles.
    const qsizetype count = std::max<qsizetype>(args.value(0).toLongLong(), named.size());
    // One title, "Draft", gives "the text of “Draft” could not be downloaded". The number itself
    // is not shown in this form, so the title alone tells which page is meant.
    if (count <= 1)
        return joinMessage({u"Nothing was exported: the text of ", named.value(0),
                            u" could not be downloaded from the account. Please try again."});
    QString list = named.join(u", ");
    if (count > named.size())
        list = joinMessage({list, u" and ", QString::number(count - named.size()), u" more"});
    // Count 5 with the titles "A", "B" and "C" gives "the texts of 5 pages could not be downloaded
    // from the account (“A”, “B”, “C” and 2 more)". The corrected count is printed, not the raw
    // argument, so it agrees with the list.
    return joinMessage({u"Nothing was exported: the texts of ", QString::number(count),
                        u" pages could not be downloaded from the account (", list,
                        u"). Please try again."});
}
// Reads a count only; unlike exportNotDownloaded it names no pages.
QString exportOfflineNotDownloaded(const MessageArgs& args)
{
    // The singular is a fixed text with its own "1", so the argument is used only for the choice.
    // 1 and 1.0 both lead here.
    if (pluralFormOf(args.value(0)) == PluralForm::one)
        return QStringLiteral("Nothing was exported: the text of 1 page is only on the account, "
                              "and this device is offline. Connect and try again.");
    return joinMessage({u"Nothing was exported: the texts of ", messageArg(args, 0),
                        u" pages are only on the account, and this device is offline. "
                        u"Connect and try again."});
}
// The quotes mark where the name starts and ends, which matters for one with blanks: "my
// notes.txt" gives “my notes.txt” is empty. The ending about the page staying as it was recurs in
// the other messages on dropped files, so a change of wording concerns them all.
QString textFileEmpty(const MessageArgs& args)
{
    return joinMessage(
        {u"\u201c", messageArg(args, 0), u"\u201d is empty, so the page stays as it was."});
}
// Says that the content is not text at all, so it offers no remedy. The two encoding messages
// below, in contrast, tell the user how to save the file again.
QString textFileNotText(const MessageArgs& args)
{
    return joinMessage({u"\u201c", messageArg(args, 0),
                        u"\u201d is not a text file, so the page stays as it was."});
}
// For text whose encoding was not recognised. The advice rests on UTF-8 being readable when the
// file is dropped again, so it must change if that stops being so.
QString textFileUnknownEncoding(const MessageArgs& args)
{
    return joinMessage({u"The encoding of \u201c", messageArg(args, 0),
                        u"\u201d could not be recognised, so the page stays as it was. Save it as "
                        u"UTF-8 and drop it again."});
}
// Argument 1 is the reason and goes in parentheses as the caller words it: "notes.txt" and
// "Permission denied" give “notes.txt” could not be read (Permission denied). It is not translated
// here.
QString textFileUnreadable(const MessageArgs& args)
{
    return joinMessage({u"\u201c", messageArg(args, 0), u"\u201d could not be read (",
                        messageArg(args, 1), u"), so the page stays as it was."});
}

// A dropped file that is neither a text nor an image a page takes.
QString droppedFileNotTaken(const MessageArgs& args)
{
    // The accepted kinds are spelled out in the text and not taken from the code that checks them,
    // so the two must be changed together. "pictureNotAnImage" names the same three image formats.
    return joinMessage({u"\u201c", messageArg(args, 0),
                        u"\u201d cannot go into a page, so the page stays as it was. A page takes "
                        u"text files (.txt), Markdown files (.md) and JPEG, PNG or GIF images."});
}
// UTF-16 without its mark: text, but its byte order cannot be told.
QString textFileUnmarkedUtf16(const MessageArgs& args)
{
    // Kept apart from textFileUnknownEncoding because here the likely encoding can be named, and
    // there is a second remedy: saving with a byte-order mark, which states the byte order.
    return joinMessage({u"\u201c", messageArg(args, 0),
                        u"\u201d seems to be text in UTF-16 without a byte-order mark, an encoding "
                        u"that cannot be told with confidence, so the page stays as it was. Save "
                        u"it as UTF-8 (or with a byte-order mark) and drop it again."});
}

// Ascending code-unit order of key; lookups rely on it. Keys that no screen reads
// hold a neutral text made from the key's name.
constexpr MessageEntry kMessages[] = {
    {u"about", u"About"},
    {u"account", u"Account"},
    {u"action", u"Action"},
    {u"actionFail", actionFail},
    {u"actionSuccess", actionSuccess},
    {u"activeToolbarItem", u"Active toolbar item"},
    {u"activeToolbarItemHelp", u"Active toolbar item help"},
    {u"add", u"Add"},
    {u"addCard", u"Add card"},
    {u"addCardHelp", u"Add card help"},
    {u"addDraft", u"Add draft"},
    {u"addFail", u"Add failed, please try again~"},
    {u"addInMonth", u"Add in month"},
    {u"addItem", addItem},
    {u"addSuccess", u"Added successfully~"},
    {u"allPages", u"All Pages"},
    {u"allRightsReserved", u"All rights reserved"},
    {u"alphaNum", u"Alphanumeric"},
    {u"alreadyRunning", u"Penmoor is already running with this data folder, and its window did not "
                        u"answer. Close that Penmoor, or wait a moment, and start it again."},
    {u"appendGroup", u"Append group"},
    {u"appendPage", u"Append page"},
    {u"autoCreateCardTitleHelp", u"Auto create card title help"},
    {u"autoFocusEditor", u"Auto focus editor"},
    {u"autoFocusEditorHelp", u"Auto focus editor help"},
    {u"autoLoginRefused", u"The service no longer accepts the saved sign-in. Please sign in again."},
    {u"autoLoginUnreachable", u"The service could not be reached to sign in automatically. Please sign in again."},
    {u"autoSave", u"Auto save"},
    {u"autoSaveFail", u"Auto save failed"},
    {u"autoSaveIsOn", u"Auto save is on"},
    {u"autoSyncIsOn", u"Auto sync is on"},
    {u"backspaceToExit", u"Backspace to exit"},
    {u"bird", u"Bird"},
    {u"bird2", u"Bird 2"},
    {u"bold", u"Bold"},
    {u"bottomSheet", u"Bottom sheet"},
    {u"boxAndCalendarMenu", u"Box and calendar menu"},
    {u"brackets", u"Brackets"},
    {u"cancel", u"Cancel"},
    {u"card", u"Card"},
    {u"cardBigBang", u"Card big bang"},
    {u"cardBox", u"Card box"},
    {u"cardCalendar", u"Card calendar"},
    {u"cardExtend", u"Card extend"},
    {u"cardShowMode", u"Card show mode"},
    {u"cardTotal", u"Card total"},
    {u"cardWordGoal", u"Card word goal"},
    {u"change", u"Change"},
    {u"changesSavedAndLogin", u"Changes saved, please log in"},
    {u"checkUpdate", u"Check update"},
    {u"childPage", u"Child Page"},
    {u"clear", u"Clear"},
    {u"clearFail", u"Clear failed, please try again~"},
    {u"clearSuccess", u"Cleared successfully~"},
    {u"clickToDownload", u"Click to download"},
    {u"clickToSync", u"Click To Sync"},
    {u"close", u"Close"},
    {u"closeDialog", u"Close Dialog"},
    {u"color", u"Color"},
    {u"commonErrorMessage", u"Oops~ Something went wrong~"},
    {u"confirm", u"Confirm"},
    {u"confirmClear", u"Are you sure you want to clear everything?"},
    {u"confirmDelete", u"Are you sure you want to delete this item?"},
    {u"confirmDeleteNotebook", u"Are you sure you want to delete this notebook and its stories and pages?"},
    {u"confirmDeleteStory", u"Are you sure you want to delete this story and its pages?"},
    {u"confirmExitWithoutSaved", u"Exit without saving?"},
    {u"confirmMove", u"Confirm move"},
    {u"confirmPassword", u"Confirm password"},
    {u"confirmRestore", u"Confirm restore?"},
    {u"confirmSyncToCloud", u"Confirm sync to cloud?"},
    {u"confirmSyncToLocal", u"Confirm sync to local?"},
    {u"confirmUpdate", u"Confirm update"},
    {u"contentCensorFail", u"Content review failed"},
    {u"createCard", u"Create card"},
    {u"created", u"Created"},
    {u"createdIn7Days", u"Created in 7 days"},
    {u"createdToday", u"Created today"},
    {u"createdYestoday", u"Created yesterday"},
    {u"credentialStoreRefused", u"The system's credential store did not keep the sign-in, so you "
                                u"are not signed in. Unlock the keyring and sign in again."},
    {u"credentialStoreWaiting", u"Waiting for the system's credential store… A window asking to "
                                u"unlock or create a keyring may have opened."},
    {u"custom", u"Custom"},
    {u"customFont", u"Custom Font"},
    {u"dailyGoal", u"Daily goal"},
    {u"dailyGoalHelp", u"Daily goal help"},
    {u"defaultBox", u"Default box"},
    {u"defaultEditorMode", u"Default editor mode"},
    {u"defaultLoginBehavior", u"Default login behavior"},
    {u"defaultNotebook", u"Default Notebook"},
    {u"defaultSlipBox", u"Default slip box"},
    {u"defaultString", u"Default"},
    {u"delete", u"Delete"},
    {u"deleteFail", u"Delete failed"},
    {u"deleteItem", deleteItem},
    {u"deleteSuccess", u"Deleted successfully~"},
    {u"deleted", u"Deleted"},
    {u"description", u"Description"},
    {u"deviceOffline", u"Device offline, please try again~"},
    {u"dismiss", u"Dismiss"},
    {u"dismissKeyboard", u"Dismiss keyboard"},
    {u"dismissUpdate", u"Dismiss update"},
    {u"doubleTapMode", u"Double tap mode"},
    {u"doubleTapModeHelp", u"Double tap mode help"},
    {u"douobleTap", u"Double tap"},
    {u"downloadContent", u"Download Content"},
    {u"downloadError", u"Download error, please try again~"},
    {u"downloadSuccess", u"Downloaded successfully~"},
    {u"downloaded", u"Downloaded"},
    {u"downloading", u"Downloading"},
    {u"draft", u"Draft"},
    {u"draftBox", u"Draft box"},
    {u"droppedFileNotTaken", droppedFileNotTaken},
    {u"dryer", u"Dryer"},
    {u"edit", u"Edit"},
    {u"editFail", u"Edit failed"},
    {u"editItem", editItem},
    {u"editSuccess", u"Edited successfully"},
    {u"editTitle", u"Edit title"},
    {u"editor", u"Editor"},
    {u"editorBackground", u"Editor Background"},
    {u"editorMode", u"Editor mode"},
    {u"editorWidth", u"Editor Width"},
    {u"email", u"Email"},
    {u"emailOrUsername", u"Email/Username"},
    {u"emptyContent", u"Empty content"},
    {u"emptyContentSearch", u"Empty content search"},
    {u"emptyData", u"Empty"},
    {u"exitFullscreen", u"Exit fullscreen"},
    {u"export", u"Export"},
    {u"exportDownloading", exportDownloading},
    {u"exportFail", u"Export failed"},
    {u"exportNotDownloaded", exportNotDownloaded},
    {u"exportOfflineNotDownloaded", exportOfflineNotDownloaded},
    {u"exportSuccess", u"Exported successfully~"},
    {u"extend", u"Extend"},
    {u"extendView", u"Extend view"},
    {u"extraLarge", u"Extra"},
    {u"fan", u"Fan"},
    {u"feedback", u"Feedback"},
    {u"fileNotExist", u"File does not exist"},
    {u"firstSyncFinished", u"First sync finished"},
    {u"firstSyncRequired", u"First sync required"},
    {u"floatingGesture", u"Floating gesture"},
    {u"floatingGestureHelp", u"Floating gesture help"},
    {u"floatingGestureHelpInWriting", u"Floating gesture help in writing"},
    {u"floatingGestureSetting", u"Floating gesture setting"},
    {u"fontFamily", u"Font Family"},
    {u"fontFamilyDownloadConfirm", u"Download this font family and use it?"},
    {u"fontFamilyDownloadHelp", u"Download completed~"},
    {u"fontFamilyHelp", u"Font family help"},
    {u"fontFamilyUnavailable", u"Font family unavailable"},
    {u"fontSize", u"Font Size"},
    {u"fonts", u"fonts"},
    {u"forgotPassword", u"Forgot Password"},
    {u"full", u"Full"},
    {u"fullWidth", u"Full"},
    {u"fullscreen", u"Fullscreen"},
    {u"generatedByPenmoor", u"Generated by Penmoor"},
    {u"generating", u"Generating"},
    {u"gotIt", u"Got it"},
    {u"group", u"Group"},
    {u"halfBrackets", u"Half brackets"},
    {u"hasAccount", u"Has account"},
    {u"heatmapIn7Days", u"Heatmap of 7 days"},
    {u"hidePassword", u"Hide Password"},
    {u"history", u"History"},
    {u"home", u"Home"},
    {u"icon", u"Icon"},
    {u"image", u"Image"},
    {u"imageTooLarge", u"5 MB limit per file~"},
    {u"images", u"images"},
    {u"import", u"Import"},
    {u"importFail", u"Import failed, please try again~"},
    {u"importSuccess", u"Imported successfully~"},
    {u"inactiveToolbarItem", u"Inactive toolbar item"},
    {u"inactiveToolbarItemHelp", u"Inactive toolbar item help"},
    {u"includeLink", u"Include link"},
    {u"includePicture", u"Include picture"},
    {u"includeTaskList", u"Include task list"},
    {u"indent", u"Indent"},
    {u"insert", u"Insert"},
    {u"insertImage", u"Insert Image"},
    {u"invalidFormat", u"Invalid format"},
    {u"inviteCode", u"Invite code"},
    {u"isAutoCreateCardTitle", u"Auto create card title"},
    {u"isAutoIndent", u"Auto Indent"},
    {u"isFollowSystemTheme", u"Follow System Theme"},
    {u"isShowCardTime", u"Show card time"},
    {u"isShowCardTitle", u"Show card title"},
    {u"isShowRealTimeWordCount", u"Show real-time word count"},
    {u"isShowRecentTags", u"Show recent tags"},
    {u"itemExist", itemExist},
    {u"itemNotExist", u"Item does not exist"},
    {u"justNow", u"just now"},
    {u"keepItEmpty", u"Keep it empty"},
    {u"keyboadShortcuts", u"Shortcuts"},
    {u"keyboadSoundEffect", u"Keyboard Sound Effect"},
    {u"lanuage", u"Language"},
    {u"large", u"Large"},
    {u"lastSavedTime", u"Last saved time"},
    {u"lastSyncTime", u"Last sync time: "},
    {u"latestVersion", u"Latest version"},
    {u"lengthRangeMessage", lengthRangeMessage},
    {u"link", u"Link"},
    {u"linkNotOpened", u"This link could not be opened: the system has no program for it."},
    {u"loadFail", u"Load failed, please try again~"},
    {u"loadedText", u"Loaded text"},
    {u"loadingText", u"Loading..."},
    {u"login", u"Log In"},
    {u"loginFail", u"Username or password incorrect, please try again."},
    {u"logout", u"Log Out"},
    {u"logoutFail", u"Logout failed, please try again~"},
    {u"longPicture", u"Long picture"},
    {u"longPressToChange", u"Long Press To Change"},
    {u"mainMenu", u"Main menu"},
    {u"manualSave", u"Manual save"},
    {u"manualSaveSuccess", u"Saved manually"},
    {u"manualSyncToCloud", u"Manual sync to cloud"},
    {u"markdownPreview", u"Markdown preview"},
    {u"markdownQuote", u"Markdown quote"},
    {u"maximize", u"Maximize"},
    {u"medium", u"Medium"},
    {u"microphonePermission", u"Microphone permission"},
    {u"minValueOne", u"Value must be greater than or equal to 1."},
    {u"minimize", u"Minimize"},
    {u"minutes", minutes},
    {u"moreMenuName", u"More"},
    {u"move", u"Move"},
    {u"moveFail", u"Move failed"},
    {u"moveSuccess", u"Moved successfully"},
    {u"moveTo", u"Move to"},
    {u"networkError", u"Network error"},
    {u"newCards", u"New cards"},
    {u"newPages", u"New pages"},
    {u"newPassword", u"New password"},
    {u"newVersion", u"New version"},
    {u"next", u"Next"},
    {u"nextVersion", u"Next version"},
    {u"nightMode", u"Night mode"},
    {u"no", u"No"},
    {u"noAccount", u"No Account?"},
    {u"noBigBang", u"No big bang"},
    {u"noItem", noItem},
    {u"noMoreText", u"No more text"},
    {u"noRecentIcons", u"No Recents"},
    {u"noRestoreContent", u"Nothing to restore~"},
    {u"noSelectedTag", u"No selected tag"},
    {u"noSnapshot", u"No Snapshot"},
    {u"noTag", u"No tag"},
    {u"noTagSearch", u"No tag search"},
    {u"notExist", notExist},
    {u"notReference", u"Not referenced"},
    {u"notSaved", u"Not saved"},
    {u"noteCountMessage", noteCountMessage},
    {u"notebook", u"Notebook"},
    {u"notebookList", u"Notebook list"},
    {u"notebooks", u"Notebooks"},
    {u"notify", u"Notify"},
    {u"numeric", u"Numeric"},
    {u"ocean", u"Ocean"},
    {u"off", u"Off"},
    {u"office", u"Office"},
    {u"offline", u"Offline"},
    {u"on", u"On"},
    {u"openPageDeletedElsewhere", u"This page was deleted on another device; what you wrote in it is kept in Restore Page"},
    {u"optional", u"Optional"},
    {u"page", u"Page"},
    {u"pageCountMessage", pageCountMessage},
    {u"pageList", u"Page list"},
    {u"pageNotStored", u"This page is not stored: the store refused it. Your text stays here, and "
                       u"Penmoor keeps trying to save it."},
    {u"pageNotStoredDiskFull", u"This page is not stored: the disk is full. Your text stays here "
                               u"and is saved as soon as there is room again."},
    {u"pageNotStoredNotWritable",
     u"This page is not stored: the data folder cannot be written. Your text stays here and is "
     u"saved as soon as the folder can be written again."},
    {u"pageOnDemandDescription", u"(In the first sync, pages are loaded on demand)"},
    {u"pageTitleName", u"Page title"},
    {u"pageTotal", u"Page total"},
    {u"pageTreeName", u"Pages"},
    {u"pagesReplacedElsewhere", pagesReplacedElsewhere},
    {u"parentheses", u"Parentheses"},
    {u"password", u"Password"},
    {u"pictureDamaged", u"This picture is damaged or incomplete, so it cannot be shown."},
    {u"pictureNotAnImage",
     u"This file is not a picture that can be used: choose a JPEG, PNG or GIF file."},
    {u"pictureTooLarge", pictureTooLarge},
    {u"pleaseWriteSomething", u"Please write something"},
    {u"preview", u"Preview"},
    {u"previousVersion", u"Previous version"},
    {u"privacy", u"Privacy"},
    {u"pureWhiteNoise", u"Pure white noise"},
    {u"quickAddsGesture", u"Quick add gesture"},
    {u"quickSearch", u"Quick search"},
    {u"quotations", u"Quotations"},
    {u"quote", u"Quote"},
    {u"rain", u"Rain"},
    {u"rain2", u"Rain 2"},
    {u"recentOpen", u"Recently Opened"},
    {u"recognizing", u"Recognizing"},
    {u"recycler", u"Recycler"},
    {u"redo", u"Redo"},
    {u"reference", u"Reference"},
    {u"referenceCard", u"Reference card"},
    {u"refresh", u"Refresh"},
    {u"refreshInfoText", u"Refresh info text"},
    {u"refreshReadyText", u"Refresh ready text"},
    {u"refreshText", u"Refresh text"},
    {u"refreshedText", u"Refreshed text"},
    {u"refreshingText", u"Refreshing text"},
    {u"registerFail", u"Registration failed"},
    {u"releaseNotes", u"Release Notes"},
    {u"rememberPassword", u"Remember password for 2 weeks"},
    {u"rename", u"Rename"},
    {u"requiredField", u"This field is required."},
    {u"reset", u"Reset"},
    {u"restartToTakeEffect", u"Takes effect at once"},
    {u"restaurant", u"Restaurant"},
    {u"restore", u"Restore"},
    {u"restoreFail", u"Restore failed, please try again~"},
    {u"restorePage", u"Restore Page"},
    {u"restorePageGone", u"This page is no longer in the recycle bin: it was deleted for good, "
                         u"here or on another device."},
    {u"restoreStoryGone",
     u"This page's story is no longer here, so the page has nowhere to go back to."},
    {u"restoreSuccess", u"Restored successfully~"},
    {u"sameAsPassword", u"Same as password"},
    {u"save", u"Save"},
    {u"saveFail", u"Save failed"},
    {u"saveSuccess", u"Saved successfully"},
    {u"saveToGallery", u"Save to gallery"},
    {u"search", u"Search"},
    {u"searchHint", u"Search..."},
    {u"searchOnlyOnAccount", searchOnlyOnAccount},
    {u"serviceUnreachable", u"The service cannot be reached, please try again later~"},
    {u"sessionEnded", u"The session has ended. Please sign in again."},
    {u"setting", u"Settings"},
    {u"settingKeptUnsent", u"Kept on this computer: it goes to your account once the service answers"},
    {u"share", u"Share"},
    {u"shareCard", u"Share card"},
    {u"shareHelp", u"Share help"},
    {u"shareLink", u"Share link"},
    {u"sharePasswordHelp", u"Share password help"},
    {u"shareType", u"Share type"},
    {u"shareTypeHelp", u"Share type help"},
    {u"showPassword", u"Show Password"},
    {u"shownTextReplacedElsewhere", u"Another device's changes replaced your text on this page; yours is kept in History"},
    {u"signUp", u"Sign Up"},
    {u"slipBox", u"Slip box"},
    {u"small", u"Small"},
    {u"snapshotInterval", u"Snapshot Interval"},
    {u"snapshotIntervalHelp", u"At least 1 minute"},
    {u"snapshotIntervalRange", snapshotIntervalRange},
    {u"soundEffect", u"Sound Effect"},
    {u"soundEffectHelp", u"Please mind the volume before turning on the sound effect."},
    {u"speechRecognitionFail", u"Speech recognition failed"},
    {u"split", u"Split"},
    {u"startInitialization", u"Start Initialization"},
    {u"stats", u"Stats"},
    {u"storagePermission", u"Please grant storage permission"},
    {u"story", u"Story"},
    {u"storyCountMessage", storyCountMessage},
    {u"storyList", u"Story list"},
    {u"stream", u"Stream"},
    {u"stream2", u"Stream 2"},
    {u"strikethrough", u"Strikethrough"},
    {u"submit", u"Submit"},
    {u"summary", u"Summary"},
    {u"swipeDown", u"Swipe down"},
    {u"swipeLeft", u"Swipe left"},
    {u"swipeRight", u"Swipe right"},
    {u"swipeUp", u"Swipe up"},
    {u"switchEditorMode", switchEditorMode},
    {u"sync", u"Sync"},
    {u"syncError", u"Sync failed, please try again~"},
    {u"syncOffline", u"Sync offline"},
    {u"syncStopped", u"Sync Stopped"},
    {u"syncStoppedForOffline", u"Sync paused while offline"},
    {u"syncSuccess", u"Synced successfully~"},
    {u"syncToCloud", u"Sync To Cloud"},
    {u"syncToLocal", u"Sync To Local"},
    {u"syncUnreachable", u"The service cannot be reached. The sync keeps trying on its own; your "
                         u"writing stays on this machine."},
    {u"syncing", u"Syncing"},
    {u"system", u"System"},
    {u"systemFont", u"System Font"},
    {u"tag", u"Tag"},
    {u"tagFilter", u"Tag filter"},
    {u"tarnMode", u"Tarn mode"},
    {u"taskList", u"Task list"},
    {u"termsOfService", u"Terms of Service"},
    {u"textFileEmpty", textFileEmpty},
    {u"textFileNotText", textFileNotText},
    {u"textFileUnknownEncoding", textFileUnknownEncoding},
    {u"textFileUnmarkedUtf16", textFileUnmarkedUtf16},
    {u"textFileUnreadable", textFileUnreadable},
    {u"theme", u"Theme"},
    {u"thisYearAchievementDays", u"Achievement days this year"},
    {u"thisYearActivityDays", u"Activity days this year"},
    {u"thisYearWritingDays", u"Writing days this year"},
    {u"thumnail", u"Thumbnail"},
    {u"thunderstorm", u"Thunderstorm"},
    {u"timestamp", u"Timestamp"},
    {u"title", u"Title"},
    {u"toggleFlowMode", u"Toggle Flow Mode"},
    {u"toggleNotebook", u"Toggle Notebook"},
    {u"toggleSideMenu", u"Toggle Side Menu"},
    {u"toggleTheme", u"Toggle Theme"},
    {u"toolbar", u"Toolbar"},
    {u"toolbarSetting", u"Toolbar setting"},
    {u"topicDaily", u"Topic daily"},
    {u"train", u"Train"},
    {u"typeToSearch", u"Type to search"},
    {u"unClassified", u"Unclassified"},
    {u"unavailable", unavailable},
    {u"underwater", u"Underwater"},
    {u"undo", u"Undo"},
    {u"unorderedList", u"Unordered list"},
    {u"unsentPagesKeptInRecycleBin", u"Deleted on another device: the pages that held text not yet "
                                     u"sent from here are kept in the recycle bin."},
    {u"unstoredCloseConfirm", u"Whatever was typed since the last save would be lost: copy the "
                              u"text out first. Close anyway?"},
    {u"unstoredSignOutConfirm", u"Whatever was typed since the last save would be lost: copy the "
                                u"text out first. Log out anyway?"},
    {u"untitledPage", u"Untitled Page"},
    {u"untitledStory", u"Untitled Story"},
    {u"update", u"Update"},
    {u"updateFail", u"Update failed, please try again."},
    {u"updateSuccess", u"Updated successfully~"},
    {u"updated", u"Updated"},
    {u"updatedIn7Days", u"Updated in 7 days"},
    {u"updatedToday", u"Updated today"},
    {u"updatedYestoday", u"Updated yesterday"},
    {u"uploadFail", u"Upload failed, please try again~"},
    {u"uploadSuccess", u"Uploaded successfully~"},
    {u"uploading", u"Uploading"},
    {u"username", u"Username"},
    {u"visitPassword", u"Visit password"},
    {u"waves", u"Waves"},
    {u"welcomeString", u"Welcome,\u00A0"},
    {u"welcomeToUse", u"Welcome to Penmoor"},
    {u"whiteNoise", u"White Noise"},
    {u"whiteNoiseDownloadConfirm", u"Download this white noise?"},
    {u"whiteNoiseNotDownloaded", u"The chosen white noise has not been downloaded yet. Download it now?"},
    {u"wide", u"Wide"},
    {u"word", u"Word"},
    {u"wordCount", u"Word count"},
    {u"wordCountName", u"Word count"},
    {u"wordCountTotal", u"Word count total"},
    {u"wordString", u"Word string"},
    {u"writeCard", u"Write card"},
    {u"writeSomething", u"Write something~"},
    {u"writing", u"Writing"},
    {u"writingBigBang", u"Writing big bang"},
    {u"writingCalendar", u"Writing calendar"},
    {u"writingCareer", u"Writing career"},
    {u"writingDaily", u"Writing daily"},
    {u"writingDailyHelp", u"Writing daily help"},
    {u"writingHeatmap", u"Writing heatmap"},
    {u"writingPick", u"Writing pick"},
    {u"writingSummary", u"Writing summary"},
    {u"yes", u"Yes"},
    {u"yinMode", u"Yin mode"},
    {u"zenMode", u"Zen Mode"},
};

// The table refers to kMessages in place and copies nothing. A new entry must go where its key
// sorts by code unit, with capitals before small letters: "deleteSuccess" stands before "deleted"
// because "S" is less than "d". The name "en" is what localeName reports; the choice of a table by
// locale is made in messages_all.cpp and does not read it.
constexpr MessageLookup kTable(u"en", kMessages);

} // namespace

// The one way in from outside, since everything above has internal linkage. Callers keep the
// address of the result: the process-wide lookup stores it as a plain pointer, so this must go on
// returning an object that lasts as long as the program, never a temporary or a copy.
const MessageLookup& englishMessages()
{
    return kTable;
}
