#pragma once

#include "app/features/editor/text_rebase.h"
#include "domain/entities/desktop_setting.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>

class DialogLayer;
class EditorServices;
class HoverIconButton;
class Tarneditor;
class WordCountText;
class ZenModeCubit;

// Zen mode: the open page written in a panel over the whole window, one
// centred column on a plain background, the caret's line at full strength
// and the others faded, the writing line held at the window's middle while
// typing. Every change goes back to the page at once through `onUpdate`, so
// closing the panel needs nothing more.
//
//     ZenModePanel::open({.content = text, .onUpdate = push, .services = services});
class ZenModePanel : public QWidget {
    Q_OBJECT

  public:
    struct Options {
        QString content;
        // Receives the whole text after every change.
        std::function<void(const QString&)> onUpdate;
        // The editor preferences of the profile.
        bool autoIndent = false;
        QString fontFamily = QStringLiteral("system");
        QString fontSize = QStringLiteral("medium");
        QString editorWidth = QStringLiteral("default");
        // What the zen editor reaches of the application: sounds, the
        // recent pages, the export, the images, closing the topmost dialog.
        std::shared_ptr<EditorServices> services;
        // Opens the ambience dialog; none leaves the button doing nothing.
        std::function<void()> soundEffect;
        // Whether white noise plays or typing sounds are on: the button's tint.
        std::function<bool()> isSoundOn;
        // Makes the line above the text that says while the page is not
        // stored; none, or a null widget, shows no such line.
        std::function<QWidget*(QWidget* parent)> unstoredNotice;

        // The editor preferences taken from the profile's setting.
        Options& withSetting(const DesktopSetting& setting);
    };

    explicit ZenModePanel(Options options, QWidget* parent = nullptr);
    ~ZenModePanel() override;

    // Opens the panel as a dialog layer over the whole window, the caret at
    // the end of the text; nullptr without a dialog host.
    static ZenModePanel* open(Options options);

    // The text column's width for the setting in a window of this width:
    // 636, two thirds of the window ("wide") or all of it ("full"), never
    // wider than the window.
    static int editorWidthFor(const QString& setting, int windowWidth);

    Tarneditor* editor() const { return _editor; }
    ZenModeCubit& cubit() const { return *_cubit; }
    QWidget* column() const { return _column; }
    HoverIconButton* flowButton() const { return _flow; }
    HoverIconButton* closeButton() const { return _close; }
    HoverIconButton* ambienceButton() const { return _ambience; }
    WordCountText* wordCount() const { return _wordCount; }

    // Takes the changes that came from elsewhere (a sync of the page) into
    // the panel's text, in place, as the page editor took them: the caret,
    // the selection and the history keep to the writer's words. `text` is
    // the page's text after them, which takes the place of the panel's when
    // the changes are not of its text. It goes back through `onUpdate` like
    // any change.
    void followChanges(const TextChanges& changes, const QString& text);
    // followChanges for as long as the panel lives, nothing after.
    std::function<void(const TextChanges&, const QString&)> follower();

    // Reads the sound state again for the ambience button's tint.
    void refreshAmbience();
    // Puts the caret at the end of the text, focuses it and holds its line
    // at the window's middle: what opening does.
    void placeCaretAtEnd();

    // As large as the window allows: the layer bounds it to the window.
    QSize sizeHint() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void _onUpdate();
    void _keepCursorCentered(qreal caretY, qreal lineHeight);
    void _centreCaret(bool animated);
    void _scrollTo(int value, bool animated);
    void _layoutColumn();
    void _applyTheme();
    void _retranslate();
    void _placeCorner();
    // Where the middle of the window lies in the editor's viewport.
    int _middleInViewport() const;

    Options _options;
    Tarneditor* _editor = nullptr;
    ZenModeCubit* _cubit = nullptr;
    QWidget* _column = nullptr;
    QWidget* _corner = nullptr;
    HoverIconButton* _flow = nullptr;
    HoverIconButton* _close = nullptr;
    HoverIconButton* _ambience = nullptr;
    WordCountText* _wordCount = nullptr;
    QVariantAnimation _scroll;
    // A scroll position asked for before the document's height was known.
    int _wantedScroll = -1;
    // The caret's height at the last typewriter scroll.
    qreal _lastCaretY = 0.0;
    qreal _lastLineHeight = 0.0;
    // The document margins that let the first and the last line reach the middle.
    int _topMargin = -1;
    int _bottomMargin = -1;
};
