#pragma once

#include "app/features/editor/edit_record.h"
#include "app/features/editor/editor_services.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/writing_context.h"
#include "app/features/writing/writing_event.h"
#include "app/features/writing/writing_state.h"
#include "domain/entities/sync_applied_pages.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EditorServices;
class HoverIconButton;

class WritingEditorServices;
class LoadingElevatedButton;
class PageTreeBloc;
class QLineEdit;
class QStackedWidget;
class WordCountText;
class WritingBloc;

// The dialogs the writing screen opens that other features own. A hook left
// empty makes its button and shortcut do nothing.
struct WritingScreenHooks {
    std::function<void(const QString& title, const QString& content)> preview;
    std::function<void()> soundEffect;
    // Opens the zen panel with the text; `update` replaces the editor's text.
    // The zen editor reaches the application through `services`, the page
    // editor's own. Returns what puts changes that came from elsewhere (a
    // sync) into the panel, with the page's text after them, which does
    // nothing once the panel is gone.
    std::function<std::function<void(const TextChanges&, const QString&)>(
        const QString& text, std::function<void(const QString&)> update,
        std::shared_ptr<EditorServices> services)>
        zenMode;
    std::function<void(const QString& pageId)> history;
    // Whether white noise plays or typing sounds are on: the sound button's tint.
    std::function<bool()> isSoundOn;
    // Calls `onChange` after every change of the sounds for as long as
    // `context` lives, so that the tint follows them.
    std::function<void(QObject* context, std::function<void()> onChange)> watchSound;
    // The editor's typing sounds: whether they are on, and playing one.
    std::function<bool()> isSoundEffectOn;
    std::function<void(TypingSound)> playTypingSound;
    // Uploads an image for the signed-in user; "" when nothing came back.
    std::function<QCoro::Task<QString>(QString filePath)> uploadImage;
    // The notice above the page that names the pages whose unsent text or
    // title a pull replaced, until the writer has read it (may give none).
    // While it is there, it tells of the open page too.
    std::function<QWidget*(QWidget* parent)> notice;
};

// The loading placeholder of the screen: four shimmering bars in a column.
class WritingScreenShimmer : public QWidget {
    Q_OBJECT

  public:
    explicit WritingScreenShimmer(int width, QWidget* parent = nullptr);
};

// The main screen of "/writing": the title and the editor of the open page
// with the tool column beside them. It starts the first load (the most
// recently edited page and its tree), hands every edit to the writing
// state's pending save, which reads the editor's text when the save starts
// and stores it into the page whose editor it is, and shows the placeholder,
// the retry after a failed load, the download offer of a page still on the
// account, or the empty picture after a deletion. A save never rebuilds the
// editor. The editor takes the keyboard focus whenever it shows a page.
class WritingScreen : public QWidget {
    Q_OBJECT

  public:
    WritingScreen(WritingBloc& writing, PageTreeBloc& tree, WritingContext context,
                  WritingScreenHooks hooks = {}, QWidget* parent = nullptr);
    ~WritingScreen() override;

    QLineEdit* titleField() const { return _title; }
    Tarneditor* editor() const { return _editor; }
    QWidget* editorPanel() const { return _panel; }
    WordCountText* wordCount() const { return _wordCount; }
    // The view of the body shown now: "placeholder", "loadFail", "download",
    // "editor", "empty" or "nothing".
    QString bodyState() const;
    LoadingElevatedButton* bodyButton() const;
    // The editor panel's width for a window of this width.
    int editorWidthFor(int windowWidth) const;

    // A sync changed stored pages: when the open page is among them, the
    // editor takes its stored text in place (the same field, the keyboard,
    // the caret and the selection at their place in the words, the history),
    // so that it never saves its older text over the newer; what the writer
    // typed since the text the pull replaced is carried onto it. The writer
    // is told when that takes away text that showed, and when the page went
    // to the recycle bin on another machine.
    void reloadFromSync(const SyncAppliedPages& pages);

    void _init();
    void _addPage();
    void _preview();
    void _showSoundEffect();
    // The zen panel over the open page; its every change goes to this
    // screen's editor of that page.
    void _openZen();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _createPage();
    // `toldInNotice`: the pull replaced the page's unsent text, which the
    // notice above the page names.
    QCoro::Task<void> _reloadOpenPage(bool toldInNotice);
    void render(const WritingState& state);
    // The places, in the records of the text's and the title's edits, of
    // what the store held when a pull replaced it.
    struct StoredPlaces {
        qint64 text = 0;
        qint64 title = 0;
    };
    // Takes the open page's text and title as a sync reload read them into
    // the editor and the title field, in place.
    void _takeReloaded(const Page& stored, const StoredPlaces& since, bool toldInNotice);
    // A new editor for the page.
    void _buildEditor(const Page& page);
    void _readCustomBackground();
    void _applyTitleFont();
    void _onUpdate();
    // The editor's edit as it stands, for the pending save.
    std::optional<PageUpdated> _currentEdit();
    // A copy of the editor's text in a save buffer nothing else holds.
    QString _copyForSave();
    QCoro::Task<void> _openHistory();
    void _focusEditor();
    // Whether the page editor holds the window's keyboard focus.
    bool _editorHasFocus() const;
    // The keys go to `widget` of the body, unless a dialog holds them.
    void _focusBody(QWidget* widget);
    void _titleChanged();
    void _download(LoadingElevatedButton* button);
    void _layoutEditorWidth();
    void _tintSoundButton();
    QWidget* pictureView(const QString& picture, QWidget* below, const char* name);

    WritingBloc& _writing;
    PageTreeBloc& _tree;
    WritingContext _context;
    WritingScreenHooks _hooks;
    std::shared_ptr<WritingEditorServices> _editorServices;

    Page _currentPage;
    // The page the editor holds: the current page may already be another
    // one (a download offer) while the editor still waits to go.
    QString _editorPageId;
    QString _lastTitle;
    QString _customBackground;
    bool _firstLoadDone = false;
    // The notice of replaced pages stands above the page.
    bool _hasReplacedNotice = false;
    // The open page's stored texts that sync reloads put into the editor
    // (the last few): the writing state's loads of them that follow leave the
    // editor as it is, with the keys typed since.
    QString _reloadedPageId;
    QStringList _reloadedTexts;
    // The title's edits since the titles last handed to the store, and the
    // title they lead to.
    EditRecord _titleEdits;
    QString _titleShown;
    // A page is being opened (its loading shows): its editor takes the keys.
    bool _opening = false;
    // The zen panel opened over a page, and how to hand it that page's text.
    QString _zenPageId;
    std::function<void(const TextChanges&, const QString&)> _zenFollow;
    // The texts handed to saves, used in turns: the writing state keeps the
    // last saved text, and the other buffer is free again by the next save,
    // which copies into memory already there instead of a fresh page-sized
    // buffer (and the page faults behind it) every time.
    QString _saveBuffers[2];

    QStackedWidget* _body;
    QWidget* _shimmer;
    QWidget* _failView;
    LoadingElevatedButton* _retry;
    QWidget* _downloadView;
    LoadingElevatedButton* _downloadButton;
    QWidget* _emptyView;
    QWidget* _nothing;
    QWidget* _editorView;
    QWidget* _panel;
    QWidget* _tools = nullptr;
    QLineEdit* _title;
    HoverIconButton* _soundButton;
    // The tool column's buttons, top to bottom.
    QList<QWidget*> _toolButtons;
    WordCountText* _wordCount;
    QPointer<Tarneditor> _editor;
};
