#include "app/features/writing/pages/writing_screen.h"

#include "app/core/shortcuts/shortcut_registry.h"
#include "app/core/timing/delays.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/text_difference.h"
#include "app/features/editor/text_rebase.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/pages/writing_editor_services.h"
#include "app/features/writing/widgets/unstored_page_notice.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/controls/styled_shimmer.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/helper.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

namespace {

int titleFontSize(const QString& key)
{
    if (key == QLatin1String("small"))
        return 14;
    if (key == QLatin1String("large"))
        return 18;
    if (key == QLatin1String("extraLarge"))
        return 20;
    return 16;
}

// The column of the title and the editor; over the writer's own background
// it stands on the theme's background at 95 % with rounded corners.
class EditorPanel : public QWidget {
  public:
    EditorPanel(bool backed, QWidget* parent) : QWidget(parent), _backed(backed) {}
    bool isBacked() const { return _backed; }
    void setBacked(bool backed)
    {
        _backed = backed;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!_backed)
            return;
        QColor fill = CurrentTheme::tokens().background;
        fill.setAlphaF(0.95);
        PaintUtil::paintSurface(*this, fill, 6);
    }

  private:
    bool _backed;
};

} // namespace

WritingScreenShimmer::WritingScreenShimmer(int width, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("writingScreenShimmer"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 24, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    for (int bar : {300, 480, 120, 360})
        column->addWidget(new StyledShimmer(bar, 16, 4, this), 0, Qt::AlignLeft);
    column->addStretch(1);
    auto* box = new QWidget(this);
    box->setFixedWidth(width);
    box->setLayout(column);
    outer->addStretch(1);
    outer->addWidget(box);
    outer->addStretch(1);
}

WritingScreen::WritingScreen(WritingBloc& writing, PageTreeBloc& tree, WritingContext context,
                             WritingScreenHooks hooks, QWidget* parent)
    : QWidget(parent), _writing(writing), _tree(tree), _context(std::move(context)),
      _hooks(std::move(hooks)),
      _editorServices(std::make_shared<WritingEditorServices>(
          writing, tree, _context,
          WritingEditorServices::Hooks{
              .uploadImage = _hooks.uploadImage,
              .zenMode = [this](const QString&,
                                std::function<void(const QString&)>) { _openZen(); },
              .isSoundEffectOn = _hooks.isSoundEffectOn,
              .playTypingSound = _hooks.playTypingSound}))
{
    setObjectName(QStringLiteral("writingScreen"));
    const UxLocalizations l10n;
    _readCustomBackground();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (QWidget* notice = _hooks.notice ? _hooks.notice(this) : nullptr) {
        column->addWidget(notice);
        _hasReplacedNotice = true;
    }
    // While the store refuses the page, the writer sees it above the text.
    column->addWidget(new UnstoredPageNotice(_writing.pendingSave(), this));
    _body = new QStackedWidget(this);
    column->addWidget(_body);

    _shimmer = new WritingScreenShimmer(600, _body);
    _body->addWidget(_shimmer);

    _retry = new LoadingElevatedButton(
        {.text = l10n.loadFail(), .onPressed = [this](LoadingElevatedButton::Controller& c) {
             c.start();
             _init();
         }});
    _retry->setObjectName(QStringLiteral("retryButton"));
    _failView = pictureView(QStringLiteral(":/imgs/ginger-cat-sleep.svg"), _retry, "loadFailView");
    _downloadButton = new LoadingElevatedButton(
        {.text = l10n.downloadContent(),
         .onPressed = [this](LoadingElevatedButton::Controller&) { _download(_downloadButton); }});
    _downloadButton->setObjectName(QStringLiteral("downloadButton"));
    _downloadView = pictureView(QStringLiteral(":/imgs/ginger-cat-updated.svg"), _downloadButton,
                                "downloadView");
    auto* emptyText = new QLabel(l10n.emptyData());
    emptyText->setObjectName(QStringLiteral("emptyText"));
    _emptyView = pictureView(QStringLiteral(":/imgs/ginger-cat-sleep.svg"), emptyText, "emptyView");
    _nothing = new QWidget(_body);
    _body->addWidget(_nothing);

    // The editor view: a flexible space, the panel, the tool column.
    _editorView = new QWidget(_body);
    _editorView->setObjectName(QStringLiteral("editorView"));
    auto* row = new QHBoxLayout(_editorView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    _panel = new EditorPanel(!_customBackground.isEmpty(), _editorView);
    _panel->setObjectName(QStringLiteral("editorPanel"));
    auto* panelColumn = new QVBoxLayout(_panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    _title = new QLineEdit(_panel);
    _title->setObjectName(QStringLiteral("titleField"));
    _title->setPlaceholderText(l10n.untitledPage());
    _title->setAccessibleName(l10n.pageTitleName());
    _title->setFrame(false);
    _applyTitleFont();
    auto paintRule = [title = _title] {
        title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none;"
                                            " border-bottom: 1px solid %1; padding: 8px 4px; }")
                                 .arg(PaintUtil::css(CurrentTheme::tokens().titleRule)));
    };
    paintRule();
    connect(CurrentTheme::instance(), &CurrentTheme::changed, _title, paintRule);
    panelColumn->addWidget(_title);
    row->addWidget(_panel);

    auto* tools = new QWidget(_editorView);
    _tools = tools;
    tools->setObjectName(QStringLiteral("toolColumn"));
    // A longer word count widens the column; the panel makes room for it.
    tools->installEventFilter(this);
    // The column shares the free width equally with the leading space, so
    // the panel stays centred in a wide window; its buttons keep to the
    // right edge. It is never squeezed below what its tools need.
    tools->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    auto* toolColumn = new QVBoxLayout(tools);
    toolColumn->setContentsMargins(0, 0, 8, 16);
    toolColumn->setSpacing(4);
    toolColumn->addStretch(1);
    auto tool = [&](Icons::Glyph glyph, std::function<QString()> tip, const char* name,
                    std::function<void()> onTap) {
        auto* button = new HoverIconButton(glyph, tools);
        button->setObjectName(QString::fromLatin1(name));
        button->setTip(std::move(tip));
        button->setOnTap(std::move(onTap));
        toolColumn->addWidget(button, 0, Qt::AlignRight);
        _toolButtons.append(button);
        return button;
    };
    tool(Icons::Glyph::zen, [] { return UxLocalizations().zenMode(); }, "zenModeButton",
         [this] { _openZen(); });
    tool(Icons::Glyph::eye, [] { return UxLocalizations().preview(); }, "previewButton",
         [this] { _preview(); });
    _soundButton = tool(Icons::Glyph::sound, [] { return UxLocalizations().soundEffect(); },
                        "soundEffectButton", [this] { _showSoundEffect(); });
    _tintSoundButton();
    if (_hooks.watchSound)
        _hooks.watchSound(_soundButton, [this] { _tintSoundButton(); });
    tool(Icons::Glyph::history, [] { return UxLocalizations().history(); }, "historyButton",
         [this] {
        fireAndForget(_openHistory(), QStringLiteral("WritingScreen.history"));
    });
    _wordCount = new WordCountText(0, tools);
    _wordCount->setObjectName(QStringLiteral("wordCount"));
    toolColumn->addWidget(_wordCount, 0, Qt::AlignRight);
    row->addWidget(tools, 1);
    _body->addWidget(_editorView);

    // The screen's keys act while the focus is anywhere in the editor row;
    // in the window they go through its one registry of key sequences.
    auto bind = [this](const char* keys, void (WritingScreen::*target)()) {
        const QKeySequence sequence(QString::fromLatin1(keys));
        auto action = [this, target] { (this->*target)(); };
        if (ShortcutRegistry* registry = ShortcutRegistry::instance())
            if (registry->bind(sequence, _editorView, action, Qt::WidgetWithChildrenShortcut))
                return;
        auto* shortcut = new QShortcut(sequence, _editorView);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind("Ctrl+Alt+N", &WritingScreen::_addPage);
    bind("Ctrl+Alt+P", &WritingScreen::_preview);
    bind("Ctrl+Alt+S", &WritingScreen::_showSoundEffect);

    connect(_title, &QLineEdit::textChanged, this, [this](const QString& title) {
        // A line edit tells only its new text: one change a key is found
        // from the text before it, which a short title costs nothing.
        _titleEdits.add(differenceOf(_titleShown, title));
        _titleShown = title;
        _titleChanged();
    });
    _writing.pendingSave().attach(this, [this] { return _currentEdit(); });
    // A new background from the settings shows at once behind the open page.
    connect(EditorBackground::notifier(), &EditorBackgroundNotifier::changed, this, [this] {
        _readCustomBackground();
        static_cast<EditorPanel*>(_panel)->setBacked(!_customBackground.isEmpty());
    });
    _body->setCurrentWidget(_shimmer);
    _writing.listen(this, [this](const WritingState&, const WritingState& next) {
        if (next.status != WritingStatus::pageUpdated)
            render(next);
    });
    _init();
}

QWidget* WritingScreen::pictureView(const QString& path, QWidget* below, const char* name)
{
    auto* view = new QWidget(_body);
    view->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* image = new QLabel(view);
    image->setPixmap(PaintUtil::svgPicture(path, 200, devicePixelRatioF()));
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    below->setParent(view);
    column->addWidget(below, 0, Qt::AlignHCenter);
    column->addStretch(1);
    _body->addWidget(view);
    return view;
}

QString WritingScreen::bodyState() const
{
    QWidget* shown = _body->currentWidget();
    if (shown == _shimmer)
        return QStringLiteral("placeholder");
    if (shown == _failView)
        return QStringLiteral("loadFail");
    if (shown == _downloadView)
        return QStringLiteral("download");
    if (shown == _editorView)
        return QStringLiteral("editor");
    if (shown == _emptyView)
        return QStringLiteral("empty");
    return QStringLiteral("nothing");
}

LoadingElevatedButton* WritingScreen::bodyButton() const
{
    QWidget* shown = _body->currentWidget();
    if (shown == _failView)
        return _retry;
    if (shown == _downloadView)
        return _downloadButton;
    return nullptr;
}

WritingScreen::~WritingScreen()
{
    // The last edit leaves with its text while the editor still holds it.
    _writing.pendingSave().detach(this);
}

void WritingScreen::_init()
{
    _firstLoadDone = false;
    _body->setCurrentWidget(_shimmer);
    fireAndForget(_load(), QStringLiteral("WritingScreen.init"));
}

QCoro::Task<void> WritingScreen::_load()
{
    QPointer<WritingScreen> self(this);
    const UxLocalizations l10n;
    const QString userId = _context.currentUserId();
    Page page;
    try {
        auto recent = _writing.getRecentPage(userId, l10n.untitledPage(), l10n.untitledStory());
        page = co_await std::move(recent);
    } catch (...) {
        Logger::error(QStringLiteral("WritingScreen: the first load failed"),
                      std::current_exception());
        if (self) {
            _firstLoadDone = true;
            render(WritingState::pageLoadFail(QString()));
        }
        co_return;
    }
    if (!self)
        co_return;
    _firstLoadDone = true;
    if (page.id.isEmpty()) {
        // Nothing found and nothing made: the retry, not a blank screen.
        render(WritingState::pageLoadFail(QString()));
        co_return;
    }
    _writing.add(PageLoaded{.page = page});
    _tree.add(PageTreeFetched{.pageId = page.id});
    // A state equal to the one shown before emits nothing: draw it anyway.
    if (self && _writing.state().status != WritingStatus::pageUpdated)
        render(_writing.state());
}

void WritingScreen::render(const WritingState& state)
{
    if (state.status != WritingStatus::loaded || state.currentPage.id != _reloadedPageId)
        _reloadedTexts.clear();
    if (_reloadedTexts.removeOne(state.currentPage.content) && _editor &&
        _editorPageId == state.currentPage.id && _body->currentWidget() == _editorView) {
        // A reload showed this text already: only the record moves.
        _currentPage = state.currentPage;
        return;
    }
    // Whatever shows next, the editor's last edit is read before it goes.
    _writing.pendingSave().capture();
    if (!_firstLoadDone) {
        _body->setCurrentWidget(_shimmer);
        return;
    }
    _retry->stop();
    _downloadButton->stop();
    if (state.isPageLoadFail()) {
        _opening = false;
        _body->setCurrentWidget(_failView);
        return;
    }
    switch (state.status) {
    case WritingStatus::loading:
        // A page is being opened: its editor takes the keys.
        _opening = true;
        _body->setCurrentWidget(_shimmer);
        return;
    case WritingStatus::loaded:
        if (state.currentPage.syncStatus == SyncItemStatus::onDemand) {
            _currentPage = state.currentPage;
            _body->setCurrentWidget(_downloadView);
            // Enter downloads it, as the editor would take the keys.
            _focusBody(_downloadButton);
            return;
        }
        _buildEditor(state.currentPage);
        return;
    case WritingStatus::deleted:
    case WritingStatus::empty:
        _opening = false;
        _body->setCurrentWidget(_emptyView);
        return;
    default:
        _opening = false;
        _body->setCurrentWidget(_nothing);
        return;
    }
}

void WritingScreen::_readCustomBackground()
{
    _customBackground.clear();
    if (_context.setting().editorBackground == QLatin1String("custom")) {
        const QString path = EditorBackground::customFilePath();
        _customBackground = QFile::exists(path) ? path : QString();
    }
}

void WritingScreen::_applyTitleFont()
{
    // The settings' font size and family, read again with each editor: a
    // change in the settings rebuilds the editor of the open page.
    const DesktopSetting setting = _context.setting();
    QFont titleFont = _title->font();
    titleFont.setPixelSize(titleFontSize(setting.fontSize));
    titleFont.setFamily(setting.fontFamily != QLatin1String("system")
                            ? setting.fontFamily
                            : QApplication::font(_title).family());
    _title->setFont(titleFont);
}

void WritingScreen::_buildEditor(const Page& page)
{
    if (page.id.isEmpty()) {
        _body->setCurrentWidget(_nothing);
        return;
    }
    const DesktopSetting setting = _context.setting();
    // The editor first: the title's listener reads it. The one it replaces
    // goes only once the new one shows, so that the keyboard focus passes
    // from one to the other and never on to whatever comes next in the window.
    Tarneditor* previous = _editor;
    const QString previousPageId = _editorPageId;
    // Who gets the keys: the text of a page the writer opens (another page,
    // or one whose loading showed). A page built again in place (a refresh
    // after a change of the settings) takes them only from its own text, or
    // when nothing in the window had them: the tree, the title or a button
    // keeps them.
    const bool opened = std::exchange(_opening, false) || !previous || previousPageId != page.id;
    const QWidget* top = window();
    const bool keysInText = _editorHasFocus() || !top || !top->focusWidget();
    if (previous) {
        // Its last edit has been read (render captures it).
        disconnect(previous, nullptr, this, nullptr);
    }
    _currentPage = page;
    _editorPageId = page.id;
    _applyTitleFont();
    _editor = new Tarneditor({.autoIndent = setting.isAutoIndent,
                              .content = page.content,
                              .fontFamily = setting.fontFamily,
                              .fontSize = setting.fontSize},
                             _editorServices, this);
    _editor->editor()->setObjectName(QStringLiteral("pageEditor"));
    _editor->editor()->setParent(_panel);
    static_cast<QVBoxLayout*>(_panel->layout())->addWidget(_editor->editor(), 1);
    connect(_editor, &Tarneditor::changed, this, &WritingScreen::_onUpdate);
    _wordCount->setWordCount(_editor->wordCount());
    // The keyboard's way through the screen: the tools, the title, the text
    // (which keeps Tab for its indent; Shift+Tab goes back to the title).
    QWidget* before = nullptr;
    for (QWidget* next : _toolButtons) {
        if (before)
            QWidget::setTabOrder(before, next);
        before = next;
    }
    if (before)
        QWidget::setTabOrder(before, _title);
    QWidget::setTabOrder(_title, _editor->editor());

    _lastTitle = page.title;
    {
        const QSignalBlocker blocker(_title);
        _title->setText(page.title);
    }
    _titleEdits = EditRecord();
    _titleShown = page.title;
    // A stored title with spaces at its ends is saved once, trimmed.
    _titleChanged();
    _layoutEditorWidth();
    _body->setCurrentWidget(_editorView);
    // Shown now rather than when the layout gets round to it: a field not
    // shown yet cannot take the focus.
    _panel->layout()->activate();
    _editor->editor()->show();
    if (opened || keysInText)
        _focusEditor();
    if (previous) {
        if (QWidget* old = previous->editor()) {
            // Gone from the panel at once; deleted once the event loop is back.
            old->hide();
            _panel->layout()->removeWidget(old);
            old->deleteLater();
        }
        previous->deleteLater();
    }
}

void WritingScreen::_takeReloaded(const Page& stored, const StoredPlaces& since, bool toldInNotice)
{
    if (!_editor || _editorPageId != stored.id || _body->currentWidget() != _editorView)
        return; // the writing state's load shows it
    if (_reloadedPageId != stored.id)
        _reloadedTexts.clear();
    _reloadedPageId = stored.id;
    _reloadedTexts << stored.content;
    if (_reloadedTexts.size() > 2)
        _reloadedTexts.removeFirst();
    // A save while the store was read may have put this editor's text over
    // the pulled one: the result is stored again.
    const bool savedMeanwhile =
        _editor->lastStored() != since.text || _titleEdits.lastPlace() != since.title;
    // The same editor and title take the pulled text and title in place,
    // with what the writer typed since the store's carried onto them. The
    // take is no edit of the writer's: what it leaves to store is stored
    // below.
    TarneditorBody::Taken taken;
    {
        const QSignalBlocker quiet(_editor.data());
        taken = _editor->takePulled(stored.content, since.text);
    }
    const QString typedTitle = _title->text();
    const Rebase title = rebased(typedTitle, _titleEdits.since(since.title), stored.title);
    _titleEdits.restart(asEdits(title.onPulled));
    _titleShown = applied(typedTitle, title.onEdited);
    if (_titleShown != typedTitle) {
        // Its caret and selection keep to the words, as the editor's do.
        const bool selected = _title->hasSelectedText();
        const int from = selected ? _title->selectionStart() : _title->cursorPosition();
        const int to = selected ? _title->selectionEnd() : from;
        const bool back = selected && _title->cursorPosition() == from;
        const QSignalBlocker blocker(_title);
        _title->setText(_titleShown);
        const int start = positionAfter(title.onEdited, from);
        const int end = positionAfter(title.onEdited, to);
        _title->setCursorPosition(back ? end : start);
        if (end > start)
            _title->cursorForward(true, back ? start - end : end - start);
    }
    _wordCount->setWordCount(_editor->wordCount());
    // A zen panel open over the page writes on in the same words.
    if (_zenFollow && _zenPageId == stored.id && !taken.changes.isEmpty())
        _zenFollow(taken.changes, _editor->lastText());
    // What the writer typed since reaches the store with the pulled text.
    _lastTitle = stored.title;
    _titleChanged();
    if (taken.keepsEdits || savedMeanwhile)
        _onUpdate();
    // What the writer saw goes, sent or not: the store kept it as a version
    // when the pulled text took its place, and the writer is told where it
    // is. Unsent text that the notice above names needs no toast besides.
    const bool tookShown =
        std::any_of(taken.changes.cbegin(), taken.changes.cend(),
                    [](const TextDifference& c) { return !c.removed.isEmpty(); });
    if (tookShown && !(toldInNotice && _hasReplacedNotice))
        StyledToast::info(UxLocalizations().shownTextReplacedElsewhere(), Delays::toastToReadMs);
}

void WritingScreen::reloadFromSync(const SyncAppliedPages& pages)
{
    if (_currentPage.id.isEmpty() || !pages.pageIds.contains(_currentPage.id))
        return;
    // A page deleted here shows the empty picture: the account's echo of the
    // deletion brings back no editor.
    if (const WritingStatus status = _writing.state().status;
        status == WritingStatus::deleted || status == WritingStatus::empty)
        return;
    fireAndForget(_reloadOpenPage(pages.keptAsVersion.contains(_currentPage.id)),
                  QStringLiteral("WritingScreen.reloadFromSync"));
}

QCoro::Task<void> WritingScreen::_reloadOpenPage(bool toldInNotice)
{
    QPointer<WritingScreen> self(this);
    const QString pageId = _currentPage.id;
    // The sync stored the pending edit before it pulled: the pull replaced
    // what the editor last handed to the store. Whatever is typed from here
    // on the editor records as it goes.
    const bool shown = _editor && _editorPageId == pageId && _body->currentWidget() == _editorView;
    const StoredPlaces since{.text = shown ? _editor->lastStored() : 0,
                             .title = _titleEdits.lastPlace()};
    auto reading = _writing.getStoredPage(pageId);
    const std::optional<Page> stored = co_await std::move(reading);
    if (!self || !stored || _currentPage.id != pageId)
        co_return;
    if (shown && stored->status != 0 && _editorPageId == pageId) {
        // Deleted on another machine. As after a deletion here: the editor
        // goes, and the text it holds is stored into the page in the
        // recycle bin, with all the rest.
        _writing.add(WritingItemDeleted{.id = pageId, .type = WritingItemType::page});
        StyledToast::info(UxLocalizations().openPageDeletedElsewhere(), Delays::toastToReadMs);
        co_return;
    }
    // In the turn of the store's answer: no key falls between the text read
    // and the text changed. The writing state follows with the record.
    _takeReloaded(*stored, since, toldInNotice);
    _writing.add(PageLoaded{.page = *stored});
}

bool WritingScreen::_editorHasFocus() const
{
    // The window's own focus, which it keeps while another window is active.
    const QWidget* top = window();
    const QWidget* focused = top ? top->focusWidget() : nullptr;
    const QWidget* field = _editor ? _editor->editor() : nullptr;
    return focused && field && (focused == field || field->isAncestorOf(focused));
}

void WritingScreen::_focusEditor()
{
    if (!_editor || _body->currentWidget() != _editorView || !isVisible())
        return;
    // A dialog keeps the keys; its host gives the focus back when it closes.
    if (DialogHost* host = DialogHost::instance(); host && !host->layers().isEmpty())
        return;
    _editor->focus();
}

void WritingScreen::_focusBody(QWidget* widget)
{
    if (!isVisible())
        return;
    if (DialogHost* host = DialogHost::instance(); host && !host->layers().isEmpty())
        return;
    widget->setFocus(Qt::OtherFocusReason);
}

void WritingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _focusEditor();
    if (_body->currentWidget() == _downloadView)
        _focusBody(_downloadButton);
}

int WritingScreen::editorWidthFor(int windowWidth) const
{
    const QString mode = _context.setting().editorWidth;
    int width = 636;
    if (mode == QLatin1String("wide"))
        width = windowWidth * 2 / 3;
    else if (mode == QLatin1String("full"))
        width = windowWidth - 80;
    return std::min(width, windowWidth);
}

void WritingScreen::_layoutEditorWidth()
{
    const QWidget* top = window();
    const int wanted = editorWidthFor(top ? top->width() : width());
    // The widths are taken from the window, but the panel stands beside the
    // side menu and the tool column: it never grows under the column, where
    // its text would be cut off.
    const int room = width() - _tools->sizeHint().width();
    _panel->setFixedWidth(std::max(0, std::min(wanted, room)));
}

void WritingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _layoutEditorWidth();
}

bool WritingScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _tools && event->type() == QEvent::LayoutRequest)
        _layoutEditorWidth();
    return QWidget::eventFilter(watched, event);
}

bool WritingScreen::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const UxLocalizations l10n;
        _title->setPlaceholderText(l10n.untitledPage());
        _title->setAccessibleName(l10n.pageTitleName());
        _retry->setText(l10n.loadFail());
        _downloadButton->setText(l10n.downloadContent());
        if (auto* text = _emptyView->findChild<QLabel*>(QStringLiteral("emptyText")))
            text->setText(l10n.emptyData());
    }
    return QWidget::event(event);
}

void WritingScreen::_titleChanged()
{
    const QString trimmed = _title->text().trimmed();
    if (trimmed == _lastTitle)
        return;
    _lastTitle = trimmed;
    _onUpdate();
}

void WritingScreen::_onUpdate()
{
    // A change costs no copy of the text: the save reads it when it starts.
    if (_editor && !_editorPageId.isEmpty())
        _writing.pendingSave().changed();
}

std::optional<PageUpdated> WritingScreen::_currentEdit()
{
    if (!_editor || _editorPageId.isEmpty())
        return std::nullopt;
    // What a pull replaces next, until the next save.
    _editor->markStored();
    _titleEdits.mark();
    const QString content = _copyForSave();
    _wordCount->setWordCount(_editor->wordCount());
    const QString trimmed = _title->text().trimmed();
    const QString title = trimmed.isEmpty() ? UxLocalizations().untitledPage() : trimmed;
    return PageUpdated{.title = title,
                       .content = content,
                       .pageId = _editorPageId,
                       .refetch = false,
                       .snapshotInterval = _context.setting().snapshotInterval};
}

QString WritingScreen::_copyForSave()
{
    const auto isFree = [](const QString& b) { return b.isNull() || b.isDetached(); };
    QString* buffer = &_saveBuffers[0];
    if (!isFree(*buffer))
        buffer = &_saveBuffers[1];
    if (!isFree(*buffer))
        *buffer = QString(); // both still held (a failed save keeps its text): a new one
    // The editor's history follows the field change by change: its text is
    // the field's, without reading the document.
    const QString& text = _editor->lastText();
    if (buffer->capacity() < text.size())
        buffer->reserve(text.size() + text.size() / 8 + 1024);
    buffer->resize(0);
    buffer->append(text.constData(), text.size());
    return *buffer;
}

QCoro::Task<void> WritingScreen::_openHistory()
{
    QPointer<WritingScreen> self(this);
    // The versions are read from the store: it holds the last edit first.
    QCoro::Task<void> flushed = _writing.flushPendingSave();
    co_await std::move(flushed);
    if (self && _hooks.history)
        _hooks.history(_currentPage.id);
}

void WritingScreen::_download(LoadingElevatedButton* button)
{
    if (!_context.connected()) {
        button->stop();
        StyledToast::info(UxLocalizations().deviceOffline());
        return;
    }
    button->start();
    _writing.add(PageOnDemandFetched{.pageId = _currentPage.id, .refetch = false});
}

void WritingScreen::_addPage()
{
    fireAndForget(_createPage(), QStringLiteral("WritingScreen.addPage"));
}

QCoro::Task<void> WritingScreen::_createPage()
{
    QPointer<WritingScreen> self(this);
    const Page current = _currentPage;
    const QString storyId = current.story ? current.story->id : QString();
    const QString authorId = current.author ? current.author->id : _context.currentUserId();
    auto creating = _tree.createPage(storyId, UxLocalizations().untitledPage(), authorId);
    const DataResponse<Page> made = co_await std::move(creating);
    if (!self || !made.success || !made.data)
        co_return;
    _tree.add(PageTreeFetched{.pageId = made.data->id});
    _writing.add(PageFetched{.pageId = made.data->id});
    StyledToast::success(UxLocalizations().addSuccess());
}

void WritingScreen::_preview()
{
    fireAndForget(_writing.flushPendingSave(), QStringLiteral("WritingScreen.preview"));
    if (DialogHost* host = DialogHost::instance(); host && !host->layers().isEmpty())
        StyledDialog::dismiss();
    if (_hooks.preview)
        _hooks.preview(_title->text(), _editor ? _editor->getContent() : QString());
}

void WritingScreen::_tintSoundButton()
{
    // An invalid colour is the theme's own, which follows a theme change.
    const bool on = _hooks.isSoundOn && _hooks.isSoundOn();
    _soundButton->setColor(on ? CurrentTheme::tokens().accent : QColor());
    // The tint says it to the eye; a screen reader hears it.
    _soundButton->setDescription([on] {
        const UxLocalizations l10n;
        return on ? l10n.on() : l10n.off();
    });
}

void WritingScreen::_openZen()
{
    if (!_hooks.zenMode || !_editor || _editorPageId.isEmpty())
        return;
    fireAndForget(_writing.flushPendingSave(), QStringLiteral("WritingScreen.zen"));
    // The text goes to whichever editor holds the page when it arrives: a
    // refresh after a change of the settings makes a new one.
    QPointer<WritingScreen> self(this);
    const QString pageId = _editorPageId;
    _zenPageId = pageId;
    _zenFollow = _hooks.zenMode(
        _editor->getContent(),
        [self, pageId](const QString& text) {
            if (self && self->_editor && self->_editorPageId == pageId)
                self->_editor->setText(text);
        },
        _editorServices);
}

void WritingScreen::_showSoundEffect()
{
    if (_hooks.soundEffect)
        _hooks.soundEffect();
}
