// The kit's gallery: every control in the light and the dark theme. Run without
// arguments it opens a window; run with a folder it writes one PNG per control
// and theme there ("<control>-light.png", "<control>-dark.png").

#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/desktop_context_menu.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/buttons/loading_text_button.h"
#include "app/widgets/buttons/popup_menu.h"
#include "app/widgets/buttons/snack_button.h"
#include "app/widgets/buttons/styled_elevated_button.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/controls/animated_background.h"
#include "app/widgets/controls/animated_wave.h"
#include "app/widgets/controls/loading_indicator.h"
#include "app/widgets/controls/styled_shimmer.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/form_dialog.h"
#include "app/widgets/dialog/legal_dialogs.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/dialog/styled_tooltip.h"
#include "app/widgets/fields/emoji_catalogue.h"
#include "app/widgets/fields/styled_checkbox_field.h"
#include "app/widgets/fields/styled_color_field.h"
#include "app/widgets/fields/styled_emoji_field.h"
#include "app/widgets/fields/styled_password_field.h"
#include "app/widgets/fields/styled_switch_field.h"
#include "app/widgets/fields/styled_text_field.h"
#include "app/widgets/fields/styled_toggle_field.h"
#include "app/widgets/theme/current_theme.h"
#include "platform/forms/form_state.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// A window-sized backdrop in the theme's background, standing for a screen.
class Stage : public QWidget {
  public:
    // The size is the exhibit's own, in pixels. It is only a resize here, so a stage that goes
    // into a layout needs its size fixed as well, as the browsing window does.
    explicit Stage(QSize size)
    {
        resize(size);
        setFocusPolicy(Qt::StrongFocus); // holds the focus, so no control shows a ring
        setAttribute(Qt::WA_StyledBackground);
        setAutoFillBackground(true);
    }

  protected:
    // The colour is read from the current theme at each paint, not stored in the stage. Controls
    // may still fix their colours when they are built, so a theme change needs a new stage and not
    // just a repaint.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), CurrentTheme::tokens().background);
    }
};

// A fake screen behind the dialogs: a few lines of writing.
void fillScreen(QWidget* stage)
{
    // This takes the stage's one layout. An exhibit that calls fillScreen must not install a
    // layout of its own on the stage; its other controls are placed by hand with a stage parent or
    // shown in a layer above.
    auto* layout = new QVBoxLayout(stage);
    layout->setContentsMargins(40, 30, 40, 30);
    auto* title = new QLabel(QStringLiteral("Chapter One"), stage);
    QFont f = title->font();
    f.setPixelSize(20);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* text = new QLabel(
        QStringLiteral("The rain had not stopped for three days, and the harbour lights blurred "
                       "into long gold threads on the water. She wrote the first line again."),
        stage);
    text->setWordWrap(true);
    layout->addWidget(text);
    // The stretch takes the spare height, so the writing stays at the top whatever the stage's
    // size.
    layout->addStretch(1);
}

// The layout is installed on the box, so each widget passed in becomes the box's child. The box
// itself has no parent until the caller adds it to a layout, which every caller must do. The
// closing stretch keeps the widgets packed to the left.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 16)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch(1);
    return box;
}

// The theme's colour is written into the style sheet as text when the label is made. The theme
// must therefore be set before an exhibit is built, and a label that already exists keeps its old
// colour after a switch.
QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(CurrentTheme::tokens().secondaryText.name()));
    return label;
}

// The name serves both as the start of the picture's file name and as the entry in the chooser, so
// it must be unique and fit for a file name. The size is the whole stage, and some builders place
// controls by coordinates that assume it.
struct Exhibit {
    QString name;
    QSize size;
    // Builds the control on the stage; a host is on the stage for layers.
    std::function<void(QWidget* stage, FormState* form)> build;
};

// Nothing is built here: the list only holds functions, which run later with a stage. They capture
// the localizations by value because they outlive this call, and they read the theme when they
// run, so one list serves both themes.
QList<Exhibit> exhibits()
{
    const UxLocalizations l10n;
    QList<Exhibit> list;

    list.append(
        {"buttons", {560, 250}, [l10n](QWidget* stage, FormState*) {
             auto* column = new QVBoxLayout(stage);
             column->setContentsMargins(24, 20, 24, 20);
             column->setSpacing(10);
             auto* hovered = new HoverIconButton(Icons::Glyph::sync);
             hovered->setColor(CurrentTheme::tokens().accent); // as under the pointer
             column->addWidget(caption("HoverIconButton"));
             column->addWidget(row({new HoverIconButton(Icons::Glyph::menu),
                                    new HoverIconButton(Icons::Glyph::search), hovered,
                                    new HoverIconButton(Icons::Glyph::history),
                                    new HoverIconButton(Icons::Glyph::close)},
                                   4));
             auto* resting = new LoadingElevatedButton({.text = l10n.login(), .onPressed = {}});
             auto* busy = new LoadingElevatedButton({.text = l10n.login(), .onPressed = {}});
             busy->start();
             column->addWidget(caption("LoadingElevatedButton: at rest, busy"));
             column->addWidget(row({resting, busy}));
             auto* text = new LoadingTextButton(l10n.confirm(), {});
             auto* textBusy = new LoadingTextButton(l10n.confirm(), {});
             // A row inside a row: with spacing 0 the three buttons touch each other, while the
             // outer row keeps its default 16 pixels between this group and its neighbours.
             auto* snacks = row({new SnackButton(Icons::Glyph::history, "History", true, false),
                                 new SnackButton(Icons::Glyph::exportFile, "Export", false, false),
                                 new SnackButton(Icons::Glyph::trash, "Delete", false, true)},
                                0);
             column->addWidget(
                 caption("LoadingTextButton · SnackButton row · StyledElevatedButton"));
             column->addWidget(
                 row({text, textBusy, snacks, new StyledElevatedButton(l10n.refresh())}));
             textBusy->show();
             // The zero timer holds the call back until events are next processed, after the
             // caller has shown the stage. With the button as its context, the call is dropped if
             // the stage is replaced before then.
             QTimer::singleShot(0, textBusy, [textBusy] { textBusy->loading(); });
             column->addStretch(1);
         }});

    list.append(
        {"fields", {420, 560}, [l10n](QWidget* stage, FormState* form) {
             auto* column = new QVBoxLayout(stage);
             column->setContentsMargins(28, 20, 28, 0);
             // With no spacing in the column, any gap between the fields has to come from the
             // fields themselves, such as the bottom margin of 20 handed to the checkbox.
             column->setSpacing(0);
             column->addWidget(new StyledTextField(
                 form, {.name = "title", .label = l10n.title(), .hint = l10n.untitledStory()}));
             column->addWidget(new StyledPasswordField(
                 form, {.label = l10n.password(),
                        .initialValue = "penmoor",
                        .outlined = true,
                        .labelPlacement = StyledTextField::LabelPlacement::never}));
             column->addWidget(new StyledCheckboxField(
                 form, "rememberPassword", l10n.rememberPassword(), true, QMargins(0, 0, 0, 20)));
             column->addWidget(new StyledSwitchField(form, {.name = "autoIndent",
                                                            .label = l10n.isAutoIndent(),
                                                            .initialValue = true,
                                                            .look = {.width = 62,
                                                                     .height = 24,
                                                                     .indicatorGap = 12,
                                                                     .activeText = l10n.on(),
                                                                     .inactiveText = l10n.off()}}));
             column->addWidget(new StyledToggleField(
                 form, {.name = "fontSize",
                        .label = l10n.fontSize(),
                        .options = {l10n.small(), l10n.medium(), l10n.large(), l10n.extraLarge()},
                        .initialIndex = 1}));
             column->addStretch(1);
         }});

    list.append({"color-emoji-fields", {420, 240}, [](QWidget* stage, FormState* form) {
                     auto* column = new QVBoxLayout(stage);
                     column->setContentsMargins(28, 20, 28, 0);
                     column->addWidget(new StyledColorField(form, "aqua"));
                     column->addWidget(new StyledEmojiField(form));
                     column->addStretch(1);
                 }});

    list.append(
        {"styled-dialog", {760, 540}, [l10n](QWidget* stage, FormState*) {
             fillScreen(stage);
             auto* body = new QLabel(QStringLiteral(
                 "A dialog frame holds any content under its heading and its close button."));
             body->setWordWrap(true);
             body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
             // The call names neither stage nor host. Both callers put a DialogHost on the stage
             // before they run the builder, and that order has to stay for every exhibit that
             // opens a dialog.
             StyledDialog::show(
                 new StyledDialog(l10n.history(), body, {.width = 520, .height = 300}));
         }});

    list.append({"confirm-dialog", {640, 360}, [l10n](QWidget* stage, FormState*) {
                     fillScreen(stage);
                     StyledDialog::show(new ConfirmDialog(l10n.confirmDelete(), [] {}));
                 }});

    list.append(
        {"form-dialog", {640, 620}, [l10n](QWidget* stage, FormState* form) {
             fillScreen(stage);
             auto* box = new QWidget;
             auto* layout = new QVBoxLayout(box);
             layout->setContentsMargins(0, 0, 0, 0);
             layout->setSpacing(0);
             // The validator returns the error text, or an empty string when the value is fine. No
             // initial value is given, so the title is empty and yields the required-field message
             // when the form is validated below. That call must come after the field has been made
             // with this form.
             auto* title = new StyledTextField(
                 form,
                 {.name = "title", .label = l10n.title(), .validator = [l10n](const QVariant& v) {
                      return v.toString().isEmpty() ? l10n.requiredField() : QString();
                  }});
             layout->addWidget(title);
             layout->addWidget(new StyledColorField(form, "mint"));
             layout->addWidget(new StyledEmojiField(form));
             form->validate(); // shows the error of the empty title
             StyledDialog::show(new FormDialog(l10n.addItem(l10n.notebook()), box, 300, {}));
         }});

    list.append({"toasts", {560, 260}, [l10n](QWidget* stage, FormState*) {
                     auto* column = new QVBoxLayout(stage);
                     column->setContentsMargins(20, 10, 20, 10);
                     column->setSpacing(0);
                     // These toasts are made directly and laid out as ordinary widgets, so all
                     // three can stand in one picture, one of each type used here.
                     const std::pair<QString, ToastType> toasts[] = {
                         {l10n.updateSuccess(), ToastType::success},
                         {l10n.commonErrorMessage(), ToastType::fail},
                         {l10n.deviceOffline(), ToastType::info}};
                     for (const auto& [text, type] : toasts) {
                         auto* toast = new StyledToast(text, type);
                         // Fixing the size to the hint keeps the column from stretching the toast.
                         // The column has no closing stretch, so the spare height is left as room
                         // around the toasts.
                         toast->setFixedSize(toast->sizeHint());
                         column->addWidget(toast, 0, Qt::AlignHCenter);
                     }
                 }});

    list.append({"loading", {640, 360}, [](QWidget* stage, FormState*) {
                     fillScreen(stage);
                     // The dialog is opened first and the loading layer second, so the exhibit
                     // shows loading while a dialog is already open.
                     StyledDialog::show(
                         new ConfirmDialog(UxLocalizations().fontFamilyDownloadConfirm(), [] {}));
                     StyledLoading::show();
                 }});

    list.append({"tooltip", {480, 220}, [](QWidget* stage, FormState*) {
                     auto* sync = new HoverIconButton(Icons::Glyph::sync, stage);
                     // No layout manages this button, so its place is given by hand: x 225 on a
                     // stage 480 wide puts its left edge 15 pixels left of the middle.
                     sync->move(225, 40);
                     // The tooltip waits for the event loop, when the stage is shown and the
                     // button has its place on it. The stage is the context, so the timer dies
                     // with the stage and the button pointer is never used after its parent is
                     // gone.
                     QTimer::singleShot(0, stage, [sync] {
                         StyledTooltip::show(sync, UxLocalizations().lastSyncTime() +
                                                       QStringLiteral(": 10:42"));
                     });
                 }});

    list.append({"popup-menu", {420, 300}, [l10n](QWidget* stage, FormState*) {
                     fillScreen(stage);
                     auto* button = new HoverIconButton(Icons::Glyph::menu, stage);
                     button->move(40, 12);
                     auto* menu =
                         new PopupMenu(button, {{Icons::Glyph::history, l10n.history(), {}},
                                                {Icons::Glyph::exportFile, l10n.export_(), {}},
                                                {Icons::Glyph::search, l10n.preview(), {}}});
                     // Opened from the event loop for the same reason as the tooltip: by then the
                     // button it belongs to stands on a shown stage.
                     QTimer::singleShot(0, stage, [menu] { menu->open(); });
                 }});

    list.append({"emoji-picker", {460, 440}, [](QWidget* stage, FormState* form) {
                     fillScreen(stage);
                     // The recent emojis live in one object shared by the whole process, so these
                     // entries do not go away with the stage. They are added again each time this
                     // exhibit is built, which in a picture run is once per theme.
                     RecentEmojis::instance().add(QStringLiteral("\U0001F4D3"));
                     RecentEmojis::instance().add(QStringLiteral("\U0001F30A"));
                     RecentEmojis::instance().add(QStringLiteral("\U0001F3A8"));
                     auto* field = new StyledEmojiField(form);
                     // The field is here only to open its picker. An explicitly hidden widget
                     // stays hidden when its parent is shown, so the field itself does not appear;
                     // the new parent owns it and deletes it with the stage.
                     field->hide();
                     field->setParent(stage);
                     QTimer::singleShot(0, stage, [field] { field->openPicker(); });
                 }});

    list.append({"decorations", {640, 300}, [](QWidget* stage, FormState*) {
                     auto* background = new AnimatedBackground(stage);
                     // The background is not in a layout, so the numbers repeat the exhibit's size
                     // above. Change both together, or the background will no longer fill the
                     // stage.
                     background->setGeometry(0, 0, 640, 300);
                     background->setStillAt(4.5);
                     const std::tuple<qreal, qreal, qreal> waves[] = {
                         {110, 0.8, 0.0}, {90, 0.7, 1.6}, {70, 1.0, 3.1}};
                     for (const auto& [height, speed, offset] : waves)
                         background->addWave(AnimatedWave(height, speed, offset));
                 }});

    list.append(
        {"placeholders", {620, 420}, [](QWidget* stage, FormState*) {
             auto* layout = new QHBoxLayout(stage);
             auto* left = new QVBoxLayout;
             left->addWidget(caption("StyledShimmer · ListShimmer"));
             left->addWidget(row({StyledShimmer::round(), new StyledShimmer(120, 16, 4)}, 8));
             left->addWidget(new ListShimmer(300, 16, 6));
             left->addWidget(caption("LoadingIndicator · WordCountText"));
             auto* count = new WordCountText(0);
             count->updateWordCount(QStringLiteral("The rain had not stopped for three days"));
             left->addWidget(row({new LoadingIndicator, count}));
             // Until this call the left column belongs to no widget, and neither do the controls
             // added to it. Joining the stage's layout makes them children of the stage.
             layout->addLayout(left);
             layout->addWidget(new EmptyDataPlaceHolder, 1);
         }});

    list.append(
        {"context-menu", {360, 240}, [l10n](QWidget* stage, FormState*) {
             fillScreen(stage);
             // The stage is passed as the parent. The menu is still a window of its own, so a grab
             // of the stage does not include it, and writePictures draws it in separately.
             QMenu* menu = DesktopContextMenu::build(
                 {{.icon = Icons::Glyph::plus,
                   .label = l10n.addItem(l10n.page()),
                   .onPressed = [] {},
                   .shortcutLabel = "Ctrl+Alt+N"},
                  {.icon = Icons::Glyph::edit,
                   .label = l10n.edit(),
                   .onPressed = [] {},
                   .shortcutLabel = "Ctrl+Alt+E"},
                  DesktopContextMenuItem::divider(),
                  {.icon = Icons::Glyph::exportFile, .label = l10n.export_(), .onPressed = [] {}},
                  {.icon = Icons::Glyph::trash, .label = l10n.delete_()}},
                 stage);
             // A real popup; the picture paints it onto the stage.
             QTimer::singleShot(0, stage,
                                [menu, stage] { menu->popup(stage->mapToGlobal(QPoint(60, 30))); });
         }});

    list.append({"terms-dialog", {760, 560}, [](QWidget* stage, FormState*) {
                     fillScreen(stage);
                     StyledDialog::show(new TOSDialog);
                 }});
    return list;
}

// One pass is not enough: handling an event can post others, as when a zero timer opens a dialog
// that then needs layout and painting. Five passes let such chains run out. It does not wait for
// timers that are not yet due.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// Returns the process's exit code: 0 when every picture is saved, 1 at the first that cannot be. A
// failure ends the run there, and the pictures written before it stay in the folder.
int writePictures(const QString& folder)
{
    QDir().mkpath(folder);
    int written = 0;
    for (const bool dark : {false, true}) {
        // The theme comes before the builders run, because they read its colours as they make the
        // controls.
        CurrentTheme::set(dark ? ThemeTokens::dark() : ThemeTokens::light());
        for (const Exhibit& exhibit : exhibits()) {
            Stage stage(exhibit.size);
            auto* host = new DialogHost(&stage);
            FormState form;
            // The order matters: build queues zero timers, show makes the stage visible, and only
            // settle lets the timers fire, so popups and tooltips open on a shown stage. The grab
            // has to come after that.
            exhibit.build(&stage, &form);
            stage.show();
            stage.setFocus();
            settle();
            const QString file = QDir(folder).filePath(
                QStringLiteral("%1-%2.png").arg(exhibit.name, dark ? "dark" : "light"));
            QPixmap picture = stage.grab();
            // Popup menus are top-level windows, so they are looked for among all of the
            // application's windows. The list is a copy, so closing a menu inside the loop does
            // not disturb it.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) {
                    QPainter painter(&picture);
                    // The menu's screen position is turned back into stage coordinates. The
                    // context menu pops up at (60, 30) on the stage, so it is drawn at (60, 30)
                    // unless it was moved to fit the screen. The painter's scope ends before the
                    // picture is saved.
                    painter.drawPixmap(stage.mapFromGlobal(menu->pos()), menu->grab());
                    menu->close();
                }
            }
            if (!picture.save(file)) {
                qWarning("could not write %s", qPrintable(file));
                return 1;
            }
            ++written;
            // The host goes while the form and the stage still exist; both are destroyed just
            // after, at the end of the loop body. Deleting a child takes it off its parent's list,
            // so the stage does not delete it again.
            delete host;
        }
    }
    // With the 15 exhibits above and two themes, a full run reports 30 pictures.
    qInfo("%d pictures written to %s", written, qPrintable(folder));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Only the first argument is read, as the folder; further ones are ignored.
    const bool toFolder = argc > 1;
    // The variables are set before the application object and any control exist, so code that
    // reads them even once at the start sees the zeros.
    if (toFolder) {
        // Pictures show every control at rest.
        qputenv("PENMOOR_MOTION_SCALE", "0");
        qputenv("PENMOOR_DELAY_SCALE", "0");
    }
    QApplication app(argc, argv);
    // Texts and theme are set before any exhibit is built, since the builders take their labels
    // and colours from them at once.
    UxLocalizations::load(UxLocale{"en", {}, "US"});
    CurrentTheme::set(ThemeTokens::light());
    // A picture run never enters app.exec(); its events are handled only by settle. The path
    // arrives in the system's local encoding and is converted from it.
    if (toFolder)
        return writePictures(QString::fromLocal8Bit(argv[1]));

    // Browsing: a list of the exhibits, each shown on its stage with a theme switch.
    QWidget window;
    window.resize(900, 680);
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QHBoxLayout;
    auto* chooser = new QComboBox;
    auto* theme = new QPushButton(QStringLiteral("Light / dark"));
    bar->addWidget(chooser);
    bar->addWidget(theme);
    bar->addStretch(1);
    layout->addLayout(bar);
    // The holder gives the stage a fixed spot below the bar, so replacing the stage leaves the
    // rest of the window alone.
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder, 1);
    // Built once and kept until main returns, because the lambda below refers to it. Entries go
    // into the chooser in list order, so a chooser index is also an index into this list; sorting
    // the chooser would break that.
    const QList<Exhibit> all = exhibits();
    for (const Exhibit& e : all)
        chooser->addItem(e.name);
    QWidget* current = nullptr;
    FormState* form = nullptr;
    // Replaces the stage shown. The old stage is deleted first, with its controls, and only then
    // the form they were given. On the first call both pointers are null and the deletes do
    // nothing. The index must be valid, as it is not checked.
    auto show = [&](int index) {
        delete current;
        delete form;
        form = new FormState;
        auto* stage = new Stage(all[index].size);
        // The holder's layout would otherwise be free to resize the stage, and exhibits that place
        // controls by coordinates rely on the exact size.
        stage->setFixedSize(all[index].size);
        new DialogHost(stage);
        holderLayout->addWidget(stage, 0, Qt::AlignCenter);
        all[index].build(stage, form);
        stage->show();
        current = stage;
    };
    // Connected only after the chooser is filled. Adding the first entry moves its index from -1
    // to 0, which would otherwise build a stage already during setup.
    QObject::connect(chooser, &QComboBox::currentIndexChanged, &window, show);
    // The next theme is worked out from the current tokens, so no separate flag can fall out of
    // step. The exhibit is then built anew, because captions keep the colour they were made with.
    QObject::connect(theme, &QPushButton::clicked, &window, [&] {
        CurrentTheme::set(CurrentTheme::tokens().isDark ? ThemeTokens::light()
                                                        : ThemeTokens::dark());
        show(chooser->currentIndex());
    });
    // The first stage is built while the window is still hidden. Its zero timers fire only once
    // app.exec() runs, and by then the window is shown.
    show(0);
    window.show();
    return app.exec();
}
