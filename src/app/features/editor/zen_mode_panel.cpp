#include "app/features/editor/zen_mode_panel.h"

#include "app/core/timing/motion.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/zen_mode_cubit.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"
#include "app/widgets/window/move_bar.h"
#include "app/widgets/window/window_title_bar.h"
#include "core/utils/helper.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kDefaultWidth = 636;
// The title row: its buttons stand 16 below the window's top edge.
constexpr int kTitleHeight = 16 + 30 + 2;

// The thin upright rule between the flow toggle and the close button.
class ActionDivider : public QWidget {
  public:
    explicit ActionDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(1, 20);
        connect(CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), CurrentTheme::tokens().divider);
    }
};

// The panel hands the keys to its text (its focus proxy), so Qt reports the
// panel as focused too: a screen reader looking for what has the keys would
// stop at the panel, which has no text to read, before reaching the text.
class PanelAccessible : public QAccessibleWidget {
  public:
    explicit PanelAccessible(QWidget* panel) : QAccessibleWidget(panel) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = false;
        return s;
    }
};

QAccessibleInterface* panelAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("ZenModePanel") && object && object->isWidgetType())
        return new PanelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

ZenModePanel::Options& ZenModePanel::Options::withSetting(const DesktopSetting& setting)
{
    autoIndent = setting.isAutoIndent;
    fontFamily = setting.fontFamily;
    fontSize = setting.fontSize;
    editorWidth = setting.editorWidth;
    return *this;
}

int ZenModePanel::editorWidthFor(const QString& setting, int windowWidth)
{
    int width = kDefaultWidth;
    if (setting == u"wide")
        width = windowWidth * 2 / 3;
    else if (setting == u"full")
        width = windowWidth;
    return std::max(0, std::min(width, windowWidth));
}

ZenModePanel::ZenModePanel(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options))
{
    setObjectName(QStringLiteral("zenModePanel"));
    static const bool accessible = [] {
        QAccessible::installFactory(panelAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    // It paints all of itself: what lies under it (the page editor, which
    // every keystroke changes) is not painted again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _editor = new Tarneditor({.autoIndent = _options.autoIndent,
                              .content = _options.content,
                              .fontFamily = _options.fontFamily,
                              .fontSize = _options.fontSize,
                              .isZenMode = true},
                             _options.services, this);
    _cubit = new ZenModeCubit(_editor, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* actions = new QWidget;
    actions->setObjectName(QStringLiteral("zenActions"));
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 16, 16, 0);
    actionRow->setSpacing(16);
    _flow = new HoverIconButton(Icons::Glyph::flow, actions);
    _flow->setObjectName(QStringLiteral("flowModeButton"));
    // A toggle: screen readers tell whether flow mode is on.
    _flow->setCheckable(true);
    _flow->setOnTap([this] { _cubit->toggleFlowMode(); });
    actionRow->addWidget(_flow);
    actionRow->addWidget(new ActionDivider(actions), 0, Qt::AlignVCenter);
    _close = new HoverIconButton(Icons::Glyph::close, actions);
    _close->setObjectName(QStringLiteral("zenCloseButton"));
    _close->setOnTap([this] { StyledDialog::dismissOwn(this); });
    actionRow->addWidget(_close);
    auto* titleBar = new WindowTitleBar({new MoveBar, actions}, false, this);
    titleBar->setObjectName(QStringLiteral("zenTitleBar"));
    titleBar->setFixedHeight(kTitleHeight);
    outer->addWidget(titleBar);
    // The same line as above the page editor: the page editor lies under
    // the panel, so its own line would not be seen.
    if (_options.unstoredNotice)
        if (QWidget* notice = _options.unstoredNotice(this))
            outer->addWidget(notice);

    // The column between two equal spaces, so that it stays centred.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addStretch(1);
    _column = new QWidget(this);
    _column->setObjectName(QStringLiteral("zenColumn"));
    auto* columnRow = new QHBoxLayout(_column);
    columnRow->setContentsMargins(16, 0, 16, 0);
    TarneditorBody* field = _editor->editor();
    field->setParent(_column);
    // The column shows no scroll bar; typewriter scrolling moves it.
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnRow->addWidget(field);
    // A click on the panel's buttons or its empty space would hand the focus
    // to the dialog layer (the first one up that takes a click) and the keys
    // with it: the panel takes that click and passes it on to the text.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(field);
    body->addWidget(_column);
    body->addStretch(1);
    outer->addLayout(body, 1);

    // The ambience button over the word count, in the bottom right corner:
    // above the column, so that they stay within reach when it is the
    // window's full width.
    _corner = new QWidget(this);
    _corner->setObjectName(QStringLiteral("zenCorner"));
    auto* cornerColumn = new QVBoxLayout(_corner);
    cornerColumn->setContentsMargins(0, 0, 0, 0);
    cornerColumn->setSpacing(16);
    _ambience = new HoverIconButton(Icons::Glyph::sound, _corner);
    _ambience->setObjectName(QStringLiteral("zenSoundEffectButton"));
    _ambience->setOnTap([this] {
        if (_options.soundEffect)
            _options.soundEffect();
    });
    cornerColumn->addWidget(_ambience, 0, Qt::AlignRight);
    _wordCount = new WordCountText(Helper::wordCount(_editor->lastText()), _corner);
    _wordCount->setObjectName(QStringLiteral("zenWordCount"));
    cornerColumn->addWidget(_wordCount, 0, Qt::AlignRight);

    connect(_editor, &Tarneditor::changed, this, &ZenModePanel::_onUpdate);
    connect(_editor, &Tarneditor::caretReport, this, &ZenModePanel::_keepCursorCentered);
    _cubit->watch(this, [this](const ZenModeState& state) {
        _flow->setChecked(state.flowMode);
        _flow->setColor(state.flowMode ? CurrentTheme::tokens().accent : QColor());
    });
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, &ZenModePanel::_applyTheme);
    if (DialogHost* host = DialogHost::instance())
        connect(host, &DialogHost::layersChanged, this, &ZenModePanel::refreshAmbience);
    connect(&_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _editor->editor()->verticalScrollBar()->setValue(value.toInt());
    });
    // A long page is laid out a piece at a time after it is set: a position
    // past the height known so far is reached once the height grows to it.
    // The same while the column glides there: the glide heads for the place
    // as far as it can be reached by now, and goes on from where it ends.
    QScrollBar* bar = field->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (_wantedScroll < 0)
            return;
        if (_scroll.state() == QAbstractAnimation::Running) {
            _scroll.setEndValue(std::min(_wantedScroll, maximum));
            return;
        }
        bar->setValue(std::min(_wantedScroll, maximum));
        if (_wantedScroll <= maximum)
            _wantedScroll = -1;
    });
    connect(&_scroll, &QVariantAnimation::finished, this, [this, bar] {
        if (_wantedScroll < 0)
            return;
        bar->setValue(std::min(_wantedScroll, bar->maximum()));
        if (_wantedScroll <= bar->maximum())
            _wantedScroll = -1;
    });
    _applyTheme();
    refreshAmbience();
    _retranslate();
}

ZenModePanel::~ZenModePanel()
{
    _scroll.stop();
}

ZenModePanel* ZenModePanel::open(Options options)
{
    if (!DialogHost::instance())
        return nullptr;
    auto* panel = new ZenModePanel(std::move(options));
    if (!StyledDialog::show(panel, {.animationMs = Motion::zenPanelFade.milliseconds}))
        return nullptr;
    panel->placeCaretAtEnd();
    return panel;
}

void ZenModePanel::followChanges(const TextChanges& changes, const QString& text)
{
    TarneditorBody* field = _editor->editor();
    if (!field->takeChanges(changes))
        field->replaceTextKeepingPlace(text);
}

std::function<void(const TextChanges&, const QString&)> ZenModePanel::follower()
{
    return [self = QPointer<ZenModePanel>(this)](const TextChanges& changes, const QString& text) {
        if (self)
            self->followChanges(changes, text);
    };
}

void ZenModePanel::placeCaretAtEnd()
{
    TarneditorBody* field = _editor->editor();
    field->moveCursor(QTextCursor::End);
    _editor->focus();
    if (layout())
        layout()->activate();
    _centreCaret(true);
}

void ZenModePanel::refreshAmbience()
{
    const bool on = _options.isSoundOn && _options.isSoundOn();
    _ambience->setColor(on ? CurrentTheme::tokens().accent : QColor());
    _ambience->setDescription([on] {
        const UxLocalizations l10n;
        return on ? l10n.on() : l10n.off();
    });
}

void ZenModePanel::_onUpdate()
{
    // The history follows every change, so the text costs no read of the field.
    const QString& text = _editor->lastText();
    QPointer<ZenModePanel> self(this);
    if (_options.onUpdate)
        _options.onUpdate(text);
    if (self)
        _wordCount->updateWordCount(_editor->lastText());
}

int ZenModePanel::_middleInViewport() const
{
    const QWidget* viewport = _editor->editor()->viewport();
    return height() / 2 - viewport->mapTo(this, QPoint(0, 0)).y();
}

void ZenModePanel::_keepCursorCentered(qreal caretY, qreal lineHeight)
{
    _lastLineHeight = lineHeight;
    if (_editor->lastText().isEmpty()) {
        _lastCaretY = 0.0;
        _scrollTo(0, false);
        return;
    }
    // Typing along a line, or onto the next one, leaves the column still.
    if (std::abs(_lastCaretY - caretY) <= lineHeight)
        return;
    _lastCaretY = caretY;
    _scrollTo(int(std::lround(caretY + lineHeight / 2 - _middleInViewport())), true);
}

void ZenModePanel::_centreCaret(bool animated)
{
    TarneditorBody* field = _editor->editor();
    const QRect caret = field->cursorRect();
    _lastLineHeight = caret.height();
    _lastCaretY = caret.top() + field->verticalScrollBar()->value();
    _scrollTo(int(std::lround(_lastCaretY + _lastLineHeight / 2 - _middleInViewport())), animated);
}

void ZenModePanel::_scrollTo(int value, bool animated)
{
    QScrollBar* bar = _editor->editor()->verticalScrollBar();
    _wantedScroll = value > bar->maximum() ? value : -1;
    value = std::clamp(value, bar->minimum(), bar->maximum());
    _scroll.stop();
    const int duration = animated ? Motion::zenTypewriter.scaled() : 0;
    if (duration <= 0 || !isVisible()) {
        bar->setValue(value);
        return;
    }
    _scroll.setDuration(duration);
    _scroll.setEasingCurve(Motion::zenTypewriter.curve);
    _scroll.setStartValue(bar->value());
    _scroll.setEndValue(value);
    _scroll.start();
}

void ZenModePanel::_layoutColumn()
{
    _column->setFixedWidth(editorWidthFor(_options.editorWidth, width()));
    if (layout())
        layout()->activate();
    // Room above the first line and below the last one, so that either can
    // stand at the window's middle.
    TarneditorBody* field = _editor->editor();
    const qreal line =
        _lastLineHeight > 0 ? _lastLineHeight : QFontMetricsF(field->font()).height() * 2;
    // Told from the panel's own measures: the field lies right under the
    // title row and reaches the bottom, even before it has been laid out.
    const int middle = height() / 2 - kTitleHeight;
    const int top = std::max(8, int(middle - line / 2));
    const int bottom = std::max(24, int(height() - kTitleHeight - middle - line / 2));
    if (top == _topMargin && bottom == _bottomMargin)
        return;
    _topMargin = top;
    _bottomMargin = bottom;
    QTextFrame* root = field->document()->rootFrame();
    QTextFrameFormat frame = root->frameFormat();
    frame.setTopMargin(top);
    frame.setBottomMargin(bottom);
    root->setFrameFormat(frame);
}

void ZenModePanel::_placeCorner()
{
    _corner->adjustSize();
    _corner->move(width() - _corner->width() - 16, height() - _corner->height() - 16);
    _corner->raise();
}

void ZenModePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _layoutColumn();
    _placeCorner();
    // The middle moved: the caret's line goes back to it, the caret stays.
    _centreCaret(false);
}

void ZenModePanel::_applyTheme()
{
    const ThemeTokens& tokens = CurrentTheme::tokens();
    // The caret and the selection stay as they are: only colours change.
    _editor->setTheme(tokens);
    _flow->setColor(_cubit->state().flowMode ? tokens.accent : QColor());
    refreshAmbience();
    update();
}

void ZenModePanel::_retranslate()
{
    const UxLocalizations l10n;
    setAccessibleName(l10n.zenMode());
    _flow->setTip(l10n.toggleFlowMode());
    _close->setTip(l10n.close());
    _ambience->setTip(l10n.soundEffect());
    if (auto* layer = qobject_cast<DialogLayer*>(parentWidget()))
        layer->setAccessibleName(l10n.zenMode());
}

void ZenModePanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void ZenModePanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), CurrentTheme::tokens().dialogSurface);
}
