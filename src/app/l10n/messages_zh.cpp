/*
 * Maps message keys to Chinese texts. Each row of a constant, sorted table pairs a key with either
 * a fixed text or a pointer to a small function that composes the text from arguments taken by
 * position. The functions come first because the table names them, and a lookup object after the
 * table wraps it under the language code zh and is handed out by const reference. Nothing defined
 * here changes after start-up, so the functions need no order of calls; what has to be kept is the
 * order of the keys and the positions of the arguments.
 */
#include "app/l10n/messages_all.h"

#include <QStringList>

#include <algorithm>

// The Chinese table. Its texts double as the accessor's built-in defaults, which is
// why it must hold every key that any table holds.

namespace {

// Argument 0 leads and the fixed ending follows with no space, as Chinese is written. With 导入 the
// result is 导入失败，请重试~, the same words that the importFail row holds as a fixed text, so a change
// of wording in one of them leaves the two out of step.
QString actionFail(const MessageArgs& args)
{
    return joinMessage({messageArg(args, 0), u"失败，请重试~"});
}
QString actionSuccess(const MessageArgs& args)
{
    return joinMessage({messageArg(args, 0), u"成功~"});
}
// Here the verb comes first and the argument is its object: 故事 gives 添加故事. The delete and edit
// forms below are built the same way, so the argument has to be a bare noun that can follow a verb
// directly, without a measure word or punctuation of its own.
QString addItem(const MessageArgs& args)
{
    return joinMessage({u"添加", messageArg(args, 0)});
}
QString deleteItem(const MessageArgs& args)
{
    return joinMessage({u"删除", messageArg(args, 0)});
}
QString editItem(const MessageArgs& args)
{
    return joinMessage({u"编辑", messageArg(args, 0)});
}
// The argument is the subject and stands before the predicate, the reverse of the add, delete and
// edit texts above. Each function fixes its own word order, which is why callers hand over
// arguments by position and never glue a sentence together themselves.
QString itemExist(const MessageArgs& args)
{
    return joinMessage({messageArg(args, 0), u"已存在"});
}
// Argument 0 is printed before the hyphen and argument 1 after it, so 1 and 20 read 长度为1-20. The
// two are neither compared nor sorted here: a caller that swaps them gets 20-1.
QString lengthRangeMessage(const MessageArgs& args)
{
    return joinMessage({u"长度为", messageArg(args, 0), u"-", messageArg(args, 1)});
}
// The unit after a count shown on its own: one form for every count.
QString minutes(const MessageArgs&)
{
    // The text holds no number, so whoever shows it has to print the count itself. The parameter
    // goes unread but must stay, since the table row stores this function and needs the same
    // signature as the others.
    return QStringLiteral("分钟");
}
QString noItem(const MessageArgs& args)
{
    return joinMessage({u"还没有", messageArg(args, 0)});
}
QString notExist(const MessageArgs& args)
{
    return joinMessage({messageArg(args, 0), u"不存在"});
}
// The raw value goes to pluralMessage, not its text, because the number decides which wording is
// used. The texts for none and for one are complete, while the last is only what follows the
// number: for 5, the digit has to be put before 个笔记本 to give 5个笔记本. Writing a number into that
// last text would show it twice. The page and story counts below follow the same pattern.
QString noteCountMessage(const MessageArgs& args)
{
    return pluralMessage(args.value(0), u"没有笔记本", u"1个笔记本", u"个笔记本");
}
QString pageCountMessage(const MessageArgs& args)
{
    return pluralMessage(args.value(0), u"没有文章", u"1个文章", u"个文章");
}
// The pages whose text or title, not sent from here yet, the account's
// replaced: argument 0 the number of pages, 1 the titles of those named, 2
// beside each the title it had on this machine before ("" where it stayed).
QString pagesReplacedElsewhere(const MessageArgs& args)
{
    // The two lists are parallel: entry i of the second belongs to entry i of the first. A missing
    // or unconvertible argument becomes an empty list, so the code below must cope with no titles
    // at all.
    const QStringList titles = args.value(1).toStringList();
    const QStringList kept = args.value(2).toStringList();
    QStringList named;
    // The loop runs over the titles, and value(i) yields an empty string past the end of the
    // second list, so a shorter or absent one simply means that no earlier title is shown. The
    // at(i) in the other branch is within range because value(i) was not empty. Titles A and B
    // with earlier titles "" and C give “A” and “B”（本机上的标题：“C”）. Quoting each title before the
    // join keeps one that contains 、 readable as a single title.
    for (qsizetype i = 0; i < titles.size(); ++i)
        named << (kept.value(i).isEmpty()
                      ? joinMessage({u"\u201c", titles.at(i), u"\u201d"})
                      : joinMessage({u"\u201c", titles.at(i), u"\u201d\uff08本机上的标题：\u201c",
                                     kept.at(i), u"\u201d\uff09"}));
    // The count is never allowed below the number of titles listed, so the subtraction further
    // down cannot go negative. If argument 0 is missing or is not a number it converts to 0 and
    // the titles alone decide: 0 with two titles counts as 2. The explicit template type is there
    // because toLongLong and size may return different integer types, which std::max would not
    // accept together.
    const qsizetype count = std::max<qsizetype>(args.value(0).toLongLong(), named.size());
    // A view is enough because a string literal lives as long as the program. Replacing it with a
    // composed QString temporary would leave the view dangling before the returns below use it.
    const QStringView lead = u"另一台设备的修改先到达了账户，替换了";
    // Since the count is at least the number of titles, there is one title at most on this path.
    // value(0) gives an empty string when there is none, where at(0) would be out of range. This
    // wording speaks of one page and its history, so it can't be shared with the plural sentence
    // below.
    if (count <= 1)
        return joinMessage({lead, named.value(0),
                            u"中你尚未同步的内容。你写下的内容保存在此文章的历史记录中。"});
    QString list = named.join(u"、");
    // Tells the reader that the list is shortened. A count of 5 with 3 titles appends 及另外 2 篇,
    // while a count equal to the number of titles adds nothing. The old list is read in full
    // before the composed text is assigned back to it, so using it on both sides is fine.
    if (count > named.size())
        list = joinMessage({list, u"及另外 ", QString::number(count - named.size()), u" 篇"});
    // The sentence gives the full count, not just the number of titles listed: with 5 pages and 3
    // titles it says 5 篇, then the three titles and the 2 others. It also tells the user that the
    // replaced writing is in each page's history, so it fits only when that writing has been
    // stored there. 历史记录 is also the text of the history key, and the two should stay the same
    // words so that users can find it.
    return joinMessage({lead, u" ", QString::number(count), u" 篇文章中你尚未同步的内容：", list,
                        u"。你写下的内容分别保存在各篇文章的历史记录中。"});
}
QString storyCountMessage(const MessageArgs& args)
{
    return pluralMessage(args.value(0), u"没有故事", u"1个故事", u"个故事");
}
QString switchEditorMode(const MessageArgs& args)
{
    return joinMessage({u"已切换到", messageArg(args, 0)});
}
QString unavailable(const MessageArgs& args)
{
    return joinMessage({messageArg(args, 0), u"不可用"});
}

// Argument 0 stands before the slash and argument 1 after it, so 3 and 12 show as （3/12）. The
// function only formats: it is called again with new numbers for each step of progress to be
// shown.
QString exportDownloading(const MessageArgs& args)
{
    return joinMessage(
        {u"正在从账户下载文章内容（", messageArg(args, 0), u"/", messageArg(args, 1), u"）..."});
}
// How many pages could not be downloaded, and the titles of the first few.
QString exportNotDownloaded(const MessageArgs& args)
{
    QStringList named;
    // Looping directly over the call's result is sound because toStringList returns a list by
    // value and the range-for keeps that list alive until the loop ends. The value it was
    // converted from may be gone by then, and the loop does not need it.
    for (const QString& title : args.value(1).toStringList())
        named << joinMessage({u"\u201c", title, u"\u201d"});
    // The same floor as for the replaced pages: the total may exceed the titles passed but never
    // falls below them. With 4 and two titles, the list ends in 及另外 2 篇; with 0 and two titles,
    // the total becomes 2 and no remainder is added.
    const qsizetype count = std::max<qsizetype>(args.value(0).toLongLong(), named.size());
    // Covers one page, and also the case of no count and no titles, where value(0) supplies an
    // empty string in place of a title. Both this sentence and the plural one open by saying that
    // no file was exported, so neither suits an export that wrote some of its files.
    if (count <= 1)
        return joinMessage(
            {u"未导出任何文件：", named.value(0), u"的内容无法从账户下载，请稍后重试。"});
    QString list = named.join(u"、");
    if (count > named.size())
        list = joinMessage({list, u"及另外 ", QString::number(count - named.size()), u" 篇"});
    return joinMessage({u"未导出任何文件：有 ", QString::number(count),
                        u" 篇文章的内容无法从账户下载（", list, u"），请稍后重试。"});
}
// Only the number is given here, with no titles, so there is no list to shorten and no separate
// wording for one page: 篇 follows 1 and 20 alike. The advice differs as well: this text asks the
// user to go online first, whereas the one above only suggests trying again later.
QString exportOfflineNotDownloaded(const MessageArgs& args)
{
    return joinMessage({u"未导出任何文件：有 ", messageArg(args, 0),
                        u" 篇文章的内容还只在账户中，而设备已离线。请联网后重试。"});
}
// A picture too large to be shown even scaled down: its width and height.
QString pictureTooLarge(const MessageArgs& args)
{
    return joinMessage({u"图片过大，无法显示（", messageArg(args, 0), u" \u00d7 ",
                        messageArg(args, 1), u" 像素）。"});
}
// The pages whose texts the search could not read: they are only on the account.
QString searchOnlyOnAccount(const MessageArgs& args)
{
    // The adjacent literals after the count have no commas between them, so the compiler joins
    // them into one piece. The quoted 下载内容 repeats the text of the downloadContent key, and 文章目录
    // that of pageTreeName. If either label is reworded, this instruction has to follow or it will
    // name something the user can't find on the screen.
    return joinMessage({u"有 ", messageArg(args, 0),
                        u" 篇文章的内容未被搜索：它们还只在账户中。要搜索它们，请先下载到本机：打开"
                        u"文章并点击\u201c下载内容\u201d（或文章目录中该行的下载标记），或导出它们"
                        u"所在的故事或笔记本。"});
}
// The longest snapshot interval that can be kept, in minutes.
QString snapshotIntervalRange(const MessageArgs& args)
{
    // Only the upper bound comes from the caller. The lower bound of 1 is written into the text,
    // and snapshotIntervalHelp states it too, so a different minimum means changing both. With 60
    // the result is 范围为 1 到 60 分钟.
    return joinMessage({u"范围为 1 到 ", messageArg(args, 0), u" 分钟"});
}
// Like the other texts about dropped files, this one says that the page is unchanged. It may
// therefore be shown only when the drop was refused before anything was inserted.
QString textFileEmpty(const MessageArgs& args)
{
    return joinMessage({u"\u201c", messageArg(args, 0), u"\u201d是空文件，页面保持不变。"});
}
QString textFileNotText(const MessageArgs& args)
{
    return joinMessage({u"\u201c", messageArg(args, 0), u"\u201d不是文本文件，页面保持不变。"});
}
QString textFileUnknownEncoding(const MessageArgs& args)
{
    // Beyond naming the failure, the text tells the user to save the file as UTF-8 and drop it
    // again, so it belongs to files whose encoding is the obstacle. Plain read errors have their
    // own text below.
    return joinMessage({u"无法识别\u201c", messageArg(args, 0),
                        u"\u201d的编码，页面保持不变。请将其另存为 UTF-8 后再拖入。"});
}
QString textFileUnreadable(const MessageArgs& args)
{
    // Argument 1 is the reason and lands inside the full-width parentheses right after the quoted
    // name. It should be a short phrase without a closing full stop, because the sentence carries
    // on after the bracket.
    return joinMessage({u"无法读取\u201c", messageArg(args, 0), u"\u201d（", messageArg(args, 1),
                        u"），页面保持不变。"});
}

// A dropped file that is neither a text nor an image a page takes.
QString droppedFileNotTaken(const MessageArgs& args)
{
    // The accepted kinds are written out here and are not taken from the code that accepts files.
    // Supporting another kind means editing this text, and for pictures also pictureNotAnImage,
    // which names the same three formats.
    return joinMessage({u"页面无法接受\u201c", messageArg(args, 0),
                        u"\u201d，页面保持不变。页面可接受文本文件（.txt）、Markdown 文件（.md）"
                        u"以及 JPEG、PNG、GIF 图片。"});
}
// UTF-16 without its mark: text, but its byte order cannot be told.
QString textFileUnmarkedUtf16(const MessageArgs& args)
{
    // The mark matters because the same bytes can be valid text either way: 4E 2D is 中 (U+4E2D)
    // with the high byte first, but U+2D4E with the low byte first. Hence the advice to save as
    // UTF-8, which has no byte order to settle, or in a format that carries the mark.
    return joinMessage({u"\u201c", messageArg(args, 0),
                        u"\u201d似乎是不带字节顺序标记（BOM）的 UTF-16 文本，无法可靠识别其编码，"
                        u"页面保持不变。请将其另存为 UTF-8（或带 BOM 的格式）后再拖入。"});
}

// Ascending code-unit order of key; lookups rely on it. Keys that no screen reads
// hold a neutral text made from the key's name.
constexpr MessageEntry kMessages[] = {
    {u"about", u"关于"},
    {u"account", u"账户"},
    {u"action", u"操作"},
    {u"actionFail", actionFail},
    {u"actionSuccess", actionSuccess},
    {u"activeToolbarItem", u"Active toolbar item"},
    {u"activeToolbarItemHelp", u"Active toolbar item help"},
    {u"add", u"Add"},
    {u"addCard", u"Add card"},
    {u"addCardHelp", u"Add card help"},
    {u"addDraft", u"Add draft"},
    {u"addFail", u"添加失败，请重试~"},
    {u"addInMonth", u"Add in month"},
    {u"addItem", addItem},
    {u"addSuccess", u"添加成功~"},
    {u"allPages", u"所有文章"},
    {u"allRightsReserved", u"版权所有"},
    {u"alphaNum", u"Alpha num"},
    {u"alreadyRunning", u"Penmoor 已在使用这个数据文件夹运行，但它的窗口没有应答。请关闭那个 Penmoor，或稍候再启动。"},
    {u"appendGroup", u"Append group"},
    {u"appendPage", u"Append page"},
    {u"autoCreateCardTitleHelp", u"Auto create card title help"},
    {u"autoFocusEditor", u"Auto focus editor"},
    {u"autoFocusEditorHelp", u"Auto focus editor help"},
    {u"autoLoginRefused", u"服务已不再接受保存的登录信息，请重新登录。"},
    {u"autoLoginUnreachable", u"无法连接服务以自动登录，请重新登录。"},
    {u"autoSave", u"Auto save"},
    {u"autoSaveFail", u"Auto save fail"},
    {u"autoSaveIsOn", u"Auto save is on"},
    {u"autoSyncIsOn", u"Auto sync is on"},
    {u"backspaceToExit", u"Backspace to exit"},
    {u"bird", u"鸟鸣"},
    {u"bird2", u"鸟鸣2"},
    {u"bold", u"加粗"},
    {u"bottomSheet", u"Bottom sheet"},
    {u"boxAndCalendarMenu", u"Box and calendar menu"},
    {u"brackets", u"Brackets"},
    {u"cancel", u"取消"},
    {u"card", u"Card"},
    {u"cardBigBang", u"Card big bang"},
    {u"cardBox", u"Card box"},
    {u"cardCalendar", u"Card calendar"},
    {u"cardExtend", u"Card extend"},
    {u"cardShowMode", u"Card show mode"},
    {u"cardTotal", u"Card total"},
    {u"cardWordGoal", u"Card word goal"},
    {u"change", u"更改"},
    {u"changesSavedAndLogin", u"Changes saved and login"},
    {u"checkUpdate", u"Check update"},
    {u"childPage", u"子页面"},
    {u"clear", u"清空"},
    {u"clearFail", u"清空失败，请重试~"},
    {u"clearSuccess", u"清空成功~"},
    {u"clickToDownload", u"点击下载"},
    {u"clickToSync", u"点击同步"},
    {u"close", u"关闭"},
    {u"closeDialog", u"关闭对话框"},
    {u"color", u"颜色"},
    {u"commonErrorMessage", u"对不起，遇到点问题~"},
    {u"confirm", u"确定"},
    {u"confirmClear", u"确定清空吗？"},
    {u"confirmDelete", u"确定要删除吗？"},
    {u"confirmDeleteNotebook", u"您确定要删除此笔记本及其故事和文章吗？"},
    {u"confirmDeleteStory", u"您确定要删除此故事及其文章吗？"},
    {u"confirmExitWithoutSaved", u"Confirm exit without saved"},
    {u"confirmMove", u"Confirm move"},
    {u"confirmPassword", u"Confirm password"},
    {u"confirmRestore", u"确定还原吗？"},
    {u"confirmSyncToCloud", u"确定同步本地到云端吗？"},
    {u"confirmSyncToLocal", u"确定同步云端到本地吗？"},
    {u"confirmUpdate", u"Confirm update"},
    {u"contentCensorFail", u"Content censor fail"},
    {u"createCard", u"Create card"},
    {u"created", u"创建"},
    {u"createdIn7Days", u"Created in7 days"},
    {u"createdToday", u"Created today"},
    {u"createdYestoday", u"Created yestoday"},
    {u"credentialStoreRefused", u"系统的凭据存储未能保存登录信息，因此未登录。请解锁密钥环后重新登录。"},
    {u"credentialStoreWaiting", u"正在等待系统的凭据存储……可能已弹出解锁或创建密钥环的窗口。"},
    {u"custom", u"自定义"},
    {u"customFont", u"自定义字体"},
    {u"dailyGoal", u"Daily goal"},
    {u"dailyGoalHelp", u"Daily goal help"},
    {u"defaultBox", u"Default box"},
    {u"defaultEditorMode", u"Default editor mode"},
    {u"defaultLoginBehavior", u"Default login behavior"},
    {u"defaultNotebook", u"默认笔记本"},
    {u"defaultSlipBox", u"Default slip box"},
    {u"defaultString", u"默认"},
    {u"delete", u"删除"},
    {u"deleteFail", u"Delete fail"},
    {u"deleteItem", deleteItem},
    {u"deleteSuccess", u"删除成功~"},
    {u"deleted", u"删除"},
    {u"description", u"Description"},
    {u"deviceOffline", u"设备已离线，请稍后重试~"},
    {u"dismiss", u"Dismiss"},
    {u"dismissKeyboard", u"Dismiss keyboard"},
    {u"dismissUpdate", u"Dismiss update"},
    {u"doubleTapMode", u"Double tap mode"},
    {u"doubleTapModeHelp", u"Double tap mode help"},
    {u"douobleTap", u"Douoble tap"},
    {u"downloadContent", u"下载内容"},
    {u"downloadError", u"下载出错啦，请重试~"},
    {u"downloadSuccess", u"下载成功~"},
    {u"downloaded", u"已下载"},
    {u"downloading", u"下载中"},
    {u"draft", u"Draft"},
    {u"draftBox", u"Draft box"},
    {u"droppedFileNotTaken", droppedFileNotTaken},
    {u"dryer", u"干燥机"},
    {u"edit", u"编辑"},
    {u"editFail", u"Edit fail"},
    {u"editItem", editItem},
    {u"editSuccess", u"Edit success"},
    {u"editTitle", u"Edit title"},
    {u"editor", u"编辑器"},
    {u"editorBackground", u"编辑器背景"},
    {u"editorMode", u"Editor mode"},
    {u"editorWidth", u"编辑器宽度"},
    {u"email", u"Email"},
    {u"emailOrUsername", u"Email/用户名"},
    {u"emptyContent", u"Empty content"},
    {u"emptyContentSearch", u"Empty content search"},
    {u"emptyData", u"空空如也"},
    {u"exitFullscreen", u"Exit fullscreen"},
    {u"export", u"导出"},
    {u"exportDownloading", exportDownloading},
    {u"exportFail", u"导出失败，请重试~"},
    {u"exportNotDownloaded", exportNotDownloaded},
    {u"exportOfflineNotDownloaded", exportOfflineNotDownloaded},
    {u"exportSuccess", u"导出成功~"},
    {u"extend", u"Extend"},
    {u"extendView", u"Extend view"},
    {u"extraLarge", u"特大"},
    {u"fan", u"风扇"},
    {u"feedback", u"反馈"},
    {u"fileNotExist", u"文件不存在"},
    {u"firstSyncFinished", u"初始化同步完成~"},
    {u"firstSyncRequired", u"首次使用请联网初始化数据"},
    {u"floatingGesture", u"Floating gesture"},
    {u"floatingGestureHelp", u"Floating gesture help"},
    {u"floatingGestureHelpInWriting", u"Floating gesture help in writing"},
    {u"floatingGestureSetting", u"Floating gesture setting"},
    {u"fontFamily", u"字体"},
    {u"fontFamilyDownloadConfirm", u"确定下载字体并使用吗？"},
    {u"fontFamilyDownloadHelp", u"下载成功~"},
    {u"fontFamilyHelp", u"Font family help"},
    {u"fontFamilyUnavailable", u"Font family unavailable"},
    {u"fontSize", u"字体大小"},
    {u"fonts", u"字体"},
    {u"forgotPassword", u"忘记密码"},
    {u"full", u"Full"},
    {u"fullWidth", u"铺满"},
    {u"fullscreen", u"Fullscreen"},
    {u"generatedByPenmoor", u"Generated by penmoor"},
    {u"generating", u"Generating"},
    {u"gotIt", u"知道了"},
    {u"group", u"分组"},
    {u"halfBrackets", u"Half brackets"},
    {u"hasAccount", u"Has account"},
    {u"heatmapIn7Days", u"Heatmap in7 days"},
    {u"hidePassword", u"隐藏密码"},
    {u"history", u"历史记录"},
    {u"home", u"Home"},
    {u"icon", u"图标"},
    {u"image", u"Image"},
    {u"imageTooLarge", u"单个文件最大为5MB~"},
    {u"images", u"图片"},
    {u"import", u"导入"},
    {u"importFail", u"导入失败，请重试~"},
    {u"importSuccess", u"导入成功~"},
    {u"inactiveToolbarItem", u"Inactive toolbar item"},
    {u"inactiveToolbarItemHelp", u"Inactive toolbar item help"},
    {u"includeLink", u"Include link"},
    {u"includePicture", u"Include picture"},
    {u"includeTaskList", u"Include task list"},
    {u"indent", u"Indent"},
    {u"insert", u"Insert"},
    {u"insertImage", u"插入图片"},
    {u"invalidFormat", u"格式错误"},
    {u"inviteCode", u"Invite code"},
    {u"isAutoCreateCardTitle", u"Is auto create card title"},
    {u"isAutoIndent", u"是否自动缩进"},
    {u"isFollowSystemTheme", u"是否跟随系统主题"},
    {u"isShowCardTime", u"Is show card time"},
    {u"isShowCardTitle", u"Is show card title"},
    {u"isShowRealTimeWordCount", u"Is show real time word count"},
    {u"isShowRecentTags", u"Is show recent tags"},
    {u"itemExist", itemExist},
    {u"itemNotExist", u"Item not exist"},
    {u"justNow", u"刚刚"},
    {u"keepItEmpty", u"Keep it empty"},
    {u"keyboadShortcuts", u"键盘快捷键"},
    {u"keyboadSoundEffect", u"键盘音效"},
    {u"lanuage", u"语言"},
    {u"large", u"大"},
    {u"lastSavedTime", u"Last saved time"},
    {u"lastSyncTime", u"上次同步时间："},
    {u"latestVersion", u"Latest version"},
    {u"lengthRangeMessage", lengthRangeMessage},
    {u"link", u"Link"},
    {u"linkNotOpened", u"无法打开此链接：系统中没有可以打开它的程序。"},
    {u"loadFail", u"加载失败，请重试~"},
    {u"loadedText", u"Loaded text"},
    {u"loadingText", u"加载中..."},
    {u"login", u"登录"},
    {u"loginFail", u"用户名或密码错误，请重试~"},
    {u"logout", u"退出登录"},
    {u"logoutFail", u"退出失败，请重试~"},
    {u"longPicture", u"Long picture"},
    {u"longPressToChange", u"长按更改"},
    {u"mainMenu", u"Main menu"},
    {u"manualSave", u"Manual save"},
    {u"manualSaveSuccess", u"Manual save success"},
    {u"manualSyncToCloud", u"Manual sync to cloud"},
    {u"markdownPreview", u"Markdown preview"},
    {u"markdownQuote", u"Markdown quote"},
    {u"maximize", u"最大化"},
    {u"medium", u"中"},
    {u"microphonePermission", u"Microphone permission"},
    {u"minValueOne", u"数值不能小于 1。"},
    {u"minimize", u"最小化"},
    {u"minutes", minutes},
    {u"moreMenuName", u"更多"},
    {u"move", u"Move"},
    {u"moveFail", u"Move fail"},
    {u"moveSuccess", u"Move success"},
    {u"moveTo", u"Move to"},
    {u"moveToRecycler", u"Move to recycler"},
    {u"networkError", u"Network error"},
    {u"newCards", u"New cards"},
    {u"newPages", u"New pages"},
    {u"newPassword", u"New password"},
    {u"newVersion", u"New version"},
    {u"next", u"Next"},
    {u"nextVersion", u"下一个版本"},
    {u"nightMode", u"Night mode"},
    {u"no", u"否"},
    {u"noAccount", u"没有账号？"},
    {u"noBigBang", u"No big bang"},
    {u"noItem", noItem},
    {u"noMoreText", u"No more text"},
    {u"noRecentIcons", u"没有最近使用的图标"},
    {u"noRestoreContent", u"没有可还原内容~"},
    {u"noSelectedTag", u"No selected tag"},
    {u"noSnapshot", u"没有记录"},
    {u"noTag", u"No tag"},
    {u"noTagSearch", u"No tag search"},
    {u"notExist", notExist},
    {u"notReference", u"Not reference"},
    {u"notSaved", u"Not saved"},
    {u"noteCountMessage", noteCountMessage},
    {u"notebook", u"笔记本"},
    {u"notebookList", u"Notebook list"},
    {u"notebooks", u"笔记本"},
    {u"notify", u"Notify"},
    {u"numeric", u"数字"},
    {u"ocean", u"大海"},
    {u"off", u"关闭"},
    {u"office", u"办公室"},
    {u"offline", u"离线"},
    {u"on", u"开启"},
    {u"openPageDeletedElsewhere", u"此文章已在其他设备上删除，你在其中写下的文字保存在文章回收站中"},
    {u"optional", u"Optional"},
    {u"page", u"文章"},
    {u"pageCountMessage", pageCountMessage},
    {u"pageList", u"Page list"},
    {u"pageNotStored", u"本文章尚未保存：存储拒绝了写入。文字仍在编辑器中，Penmoor 会继续尝试保存。"},
    {u"pageNotStoredDiskFull", u"本文章尚未保存：磁盘已满。文字仍在编辑器中，腾出空间后会自动保存。"},
    {u"pageNotStoredNotWritable", u"本文章尚未保存：数据文件夹无法写入。文字仍在编辑器中，文件夹可以写入后会自动保存。"},
    {u"pageOnDemandDescription", u"（文章采用按需加载方式初始化）"},
    {u"pageTitleName", u"文章标题"},
    {u"pageTotal", u"Page total"},
    {u"pageTreeName", u"文章目录"},
    {u"pagesReplacedElsewhere", pagesReplacedElsewhere},
    {u"parentheses", u"Parentheses"},
    {u"password", u"密码"},
    {u"pictureDamaged", u"图片已损坏或不完整，无法显示。"},
    {u"pictureNotAnImage", u"该文件不是可用的图片，请选择 JPEG、PNG 或 GIF 文件。"},
    {u"pictureTooLarge", pictureTooLarge},
    {u"pleaseWriteSomething", u"Please write something"},
    {u"preview", u"预览"},
    {u"previousVersion", u"上一个版本"},
    {u"privacy", u"隐私政策"},
    {u"pureWhiteNoise", u"纯白噪音"},
    {u"quickAddsGesture", u"Quick adds gesture"},
    {u"quickSearch", u"Quick search"},
    {u"quotations", u"Quotations"},
    {u"quote", u"Quote"},
    {u"rain", u"雨"},
    {u"rain2", u"雨2"},
    {u"recentOpen", u"最近打开"},
    {u"recognizing", u"Recognizing"},
    {u"recycler", u"Recycler"},
    {u"redo", u"重做"},
    {u"reference", u"Reference"},
    {u"referenceCard", u"Reference card"},
    {u"refresh", u"刷新"},
    {u"refreshInfoText", u"Refresh info text"},
    {u"refreshReadyText", u"Refresh ready text"},
    {u"refreshText", u"Refresh text"},
    {u"refreshedText", u"Refreshed text"},
    {u"refreshingText", u"Refreshing text"},
    {u"registerFail", u"Register fail"},
    {u"releaseNotes", u"更新日志"},
    {u"rememberPassword", u"2周内记住密码"},
    {u"rename", u"Rename"},
    {u"requiredField", u"请输入."},
    {u"reset", u"Reset"},
    {u"restartToTakeEffect", u"即时生效"},
    {u"restaurant", u"餐馆"},
    {u"restore", u"还原"},
    {u"restoreFail", u"还原失败，请重试~"},
    {u"restorePage", u"文章回收站"},
    {u"restorePageGone", u"这篇文章已不在回收站中：它已在本机或另一台设备上被永久删除。"},
    {u"restoreStoryGone", u"这篇文章所属的故事已不存在，无法还原到原处。"},
    {u"restoreSuccess", u"还原成功~"},
    {u"sameAsPassword", u"Same as password"},
    {u"save", u"Save"},
    {u"saveFail", u"Save fail"},
    {u"saveSuccess", u"Save success"},
    {u"saveToGallery", u"Save to gallery"},
    {u"search", u"搜索"},
    {u"searchHint", u"搜索..."},
    {u"searchOnlyOnAccount", searchOnlyOnAccount},
    {u"serviceUnreachable", u"无法连接服务，请稍后重试~"},
    {u"sessionEnded", u"登录已失效，请重新登录。"},
    {u"setting", u"设置"},
    {u"settingKeptUnsent", u"已保存在本机，服务恢复后将同步到账户"},
    {u"share", u"Share"},
    {u"shareCard", u"Share card"},
    {u"shareHelp", u"Share help"},
    {u"shareLink", u"Share link"},
    {u"sharePasswordHelp", u"Share password help"},
    {u"shareType", u"Share type"},
    {u"shareTypeHelp", u"Share type help"},
    {u"showPassword", u"显示密码"},
    {u"shownTextReplacedElsewhere", u"其他设备的修改替换了此文章中你的文字，你的文字已保存在历史记录中"},
    {u"signUp", u"注册"},
    {u"slipBox", u"Slip box"},
    {u"small", u"小"},
    {u"snapshotInterval", u"历史记录保存间隔"},
    {u"snapshotIntervalHelp", u"最少1分钟"},
    {u"snapshotIntervalRange", snapshotIntervalRange},
    {u"soundEffect", u"音效"},
    {u"soundEffectHelp", u"开启音效前请注意调整音量。"},
    {u"speechRecognitionFail", u"Speech recognition fail"},
    {u"split", u"Split"},
    {u"startInitialization", u"开始初始化"},
    {u"stats", u"Stats"},
    {u"storagePermission", u"请授予存储权限"},
    {u"story", u"故事"},
    {u"storyCountMessage", storyCountMessage},
    {u"storyList", u"Story list"},
    {u"stream", u"溪流"},
    {u"stream2", u"溪流2"},
    {u"strikethrough", u"删除线"},
    {u"submit", u"Submit"},
    {u"summary", u"Summary"},
    {u"swipeDown", u"Swipe down"},
    {u"swipeLeft", u"Swipe left"},
    {u"swipeRight", u"Swipe right"},
    {u"swipeUp", u"Swipe up"},
    {u"switchEditorMode", switchEditorMode},
    {u"sync", u"同步"},
    {u"syncError", u"同步有点问题，请重试~"},
    {u"syncOffline", u"Sync offline"},
    {u"syncStopped", u"同步已停止"},
    {u"syncStoppedForOffline", u"设备离线，同步已暂停"},
    {u"syncSuccess", u"同步成功~"},
    {u"syncToCloud", u"同步本地到云端"},
    {u"syncToLocal", u"同步云端到本地"},
    {u"syncUnreachable", u"无法连接服务。同步会自动重试，你写下的内容都保存在本机。"},
    {u"syncing", u"同步中"},
    {u"system", u"系统"},
    {u"systemFont", u"系统默认字体"},
    {u"tag", u"Tag"},
    {u"tagFilter", u"Tag filter"},
    {u"tarnMode", u"Tarn mode"},
    {u"taskList", u"Task list"},
    {u"termsOfService", u"使用协议"},
    {u"textFileEmpty", textFileEmpty},
    {u"textFileNotText", textFileNotText},
    {u"textFileUnknownEncoding", textFileUnknownEncoding},
    {u"textFileUnmarkedUtf16", textFileUnmarkedUtf16},
    {u"textFileUnreadable", textFileUnreadable},
    {u"theme", u"主题"},
    {u"thisYearAchievementDays", u"This year achievement days"},
    {u"thisYearActivityDays", u"This year activity days"},
    {u"thisYearWritingDays", u"This year writing days"},
    {u"thumnail", u"Thumnail"},
    {u"thunderstorm", u"雷雨"},
    {u"timestamp", u"Timestamp"},
    {u"title", u"标题"},
    {u"toggleFlowMode", u"切换流模式"},
    {u"toggleNotebook", u"切换笔记本"},
    {u"toggleSideMenu", u"切换侧边栏"},
    {u"toggleTheme", u"切换主题"},
    {u"toolbar", u"Toolbar"},
    {u"toolbarSetting", u"Toolbar setting"},
    {u"topicDaily", u"Topic daily"},
    {u"train", u"列车"},
    {u"typeToSearch", u"Type to search"},
    {u"unClassified", u"Un classified"},
    {u"unavailable", unavailable},
    {u"underwater", u"水下"},
    {u"undo", u"撤销"},
    {u"unorderedList", u"Unordered list"},
    {u"unsentPagesKeptInRecycleBin", u"另一台设备删除了内容：其中含有本机尚未同步文字的文章已保留在回收站中。"},
    {u"unstoredCloseConfirm", u"上次保存之后写下的内容将会丢失，请先把文字复制出来。仍要关闭吗？"},
    {u"unstoredSignOutConfirm", u"上次保存之后写下的内容将会丢失，请先把文字复制出来。仍要退出登录吗？"},
    {u"untitledPage", u"未命名文章"},
    {u"untitledStory", u"未命名故事"},
    {u"update", u"Update"},
    {u"updateFail", u"更新失败，请重试~"},
    {u"updateSuccess", u"更新成功~"},
    {u"updated", u"Updated"},
    {u"updatedIn7Days", u"Updated in7 days"},
    {u"updatedToday", u"Updated today"},
    {u"updatedYestoday", u"Updated yestoday"},
    {u"uploadFail", u"上传失败，请重试~"},
    {u"uploadSuccess", u"上传成功~"},
    {u"uploading", u"上传中"},
    {u"username", u"Username"},
    {u"visitPassword", u"Visit password"},
    {u"waves", u"波浪"},
    {u"welcomeString", u"欢迎您，"},
    {u"welcomeToUse", u"Welcome to use"},
    {u"whiteNoise", u"白噪音"},
    {u"whiteNoiseDownloadConfirm", u"确定下载白噪音吗？"},
    {u"whiteNoiseNotDownloaded", u"所选的白噪音还没有下载，现在下载吗？"},
    {u"wide", u"宽"},
    {u"word", u"Word"},
    {u"wordCount", u"Word count"},
    {u"wordCountName", u"字数"},
    {u"wordCountTotal", u"Word count total"},
    {u"wordString", u"Word string"},
    {u"writeCard", u"Write card"},
    {u"writeSomething", u"写点什么吧~"},
    {u"writing", u"写作"},
    {u"writingBigBang", u"Writing big bang"},
    {u"writingCalendar", u"Writing calendar"},
    {u"writingCareer", u"Writing career"},
    {u"writingDaily", u"Writing daily"},
    {u"writingDailyHelp", u"Writing daily help"},
    {u"writingHeatmap", u"Writing heatmap"},
    {u"writingPick", u"Writing pick"},
    {u"writingSummary", u"Writing summary"},
    {u"yes", u"是"},
    {u"yinMode", u"Yin mode"},
    {u"zenMode", u"Zen模式"},
};

// A new row must go where code-unit order puts it, which differs from alphabetical order without
// regard to case. Capitals come before small letters, so deleteSuccess precedes deleted (S is
// 0x53, d is 0x64) and notSaved precedes noteCountMessage. A key that is the start of another
// comes first, as rain does before rain2. Being constexpr, the table and this object are ready
// before any run-time initialisation, so start-up code in other translation units can already use
// them.
constexpr MessageLookup kTable(u"zh", kMessages);

} // namespace

// The only way out of the unnamed namespace for this table. The caller gets a reference to the one
// static object, which is valid for the whole run; it must not be deleted and needn't be copied.
// Repeated calls return the same object and build nothing.
const MessageLookup& chineseMessages()
{
    return kTable;
}
