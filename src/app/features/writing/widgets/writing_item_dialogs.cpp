/*
 * Implements the forms that create or edit a notebook, a story or a group, on a common base. Each
 * subclass constructor makes its fields on the base's form and then calls build, which frames them
 * and ties the button to confirm. Confirm validates and starts run, which awaits the subclass's
 * save; save passes its bloc call through created or updated, which add the delay and report a
 * refusal. A successful save gives the item to the callback before run dismisses the dialog. As
 * the dialog may close during a wait, each coroutine relies on a guarded pointer or on a result
 * that says to stop.
 */
#include "app/features/writing/widgets/writing_item_dialogs.h"

#include "app/core/timing/delays.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/loading_text_button.h"
#include "app/widgets/dialog/form_dialog.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/fields/styled_color_field.h"
#include "app/widgets/fields/styled_emoji_field.h"
#include "app/widgets/fields/styled_text_field.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "platform/forms/form_field_state.h"
#include "platform/forms/form_state.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Returns the error to show, or an empty string for a valid title. Only the blank check trims:
// three spaces count as missing, but spaces around a title count towards its length. Ninety-nine
// letters and one emoji of two units make 101 and are refused.
QString titleRules(const QVariant& value)
{
    const UxLocalizations l10n;
    const QString title = value.toString();
    if (title.trimmed().isEmpty())
        return l10n.requiredField();
    // Counted in UTF-16 code units, as the store counts.
    if (title.size() > 100 || title.size() < 1)
        return l10n.lengthRangeMessage();
    return {};
}

// The layout is a QVBoxLayout, and the dialog constructors cast it back to that type without a
// check, so its type must not change on its own.
QWidget* fieldColumn(QWidget* parent)
{
    auto* fields = new QWidget(parent);
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return fields;
}

// Two names matter here: save reads the value under "title", and showEvent finds the widget by its
// object name to focus it.
StyledTextField* titleField(FormState* form, const QString& initial, QWidget* parent)
{
    const UxLocalizations l10n;
    auto* field = new StyledTextField(form,
                                      {.name = QStringLiteral("title"),
                                       .label = l10n.title(),
                                       .hint = l10n.lengthRangeMessage(),
                                       .initialValue = initial,
                                       .autofocus = true,
                                       .validator = titleRules},
                                      parent);
    field->setObjectName(QStringLiteral("titleField"));
    return field;
}

QString fieldText(FormState* form, const char* name)
{
    return form->value(QString::fromLatin1(name)).toString();
}

} // namespace

// The form is created in the base so that it exists when the subclass constructors hand it to
// their fields.
WritingItemDialog::WritingItemDialog(FormType type, PageTreeBloc& bloc, QString userId,
                                     QWidget* parent)
    : QWidget(parent), _type(type), _bloc(bloc), _userId(std::move(userId)),
      _form(new FormState(this))
{
}

// Called once at the end of each subclass constructor, when the fields are complete; until then
// the dialog has neither frame nor button.
void WritingItemDialog::build(const QString& heading, QWidget* fields)
{
    _dialog = new FormDialog(
        heading, fields, 300, [this](LoadingTextButton* button) { confirm(button); }, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_dialog);
}

void WritingItemDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the layer has given the focus to its first child.
    QTimer::singleShot(0, this, [this] {
        if (auto* title = findChild<StyledTextField*>(QStringLiteral("titleField")))
            title->input()->setFocus();
    });
}

void WritingItemDialog::confirm(LoadingTextButton* button)
{
    // Ignores a second confirm while a save is running, which could otherwise create the item
    // twice.
    if (_saving)
        return;
    _form->save();
    if (!_form->validate())
        return;
    // Set before the coroutine starts, because run clears it at its end. In the other order, a
    // save that finished without suspending would leave the dialog locked.
    _saving = true;
    button->loading();
    fireAndForget(run(button), QStringLiteral("WritingItemDialog.save"));
}

QCoro::Task<void> WritingItemDialog::run(LoadingTextButton* button)
{
    // The dialog and its button are guarded separately, as either may be gone when the save
    // returns.
    QPointer<WritingItemDialog> self(this);
    QPointer<LoadingTextButton> busy(button);
    bool saved = false;
    try {
        saved = co_await save();
    } catch (...) {
        Logger::error(QStringLiteral("WritingItemDialog.save"), std::current_exception());
        // Only exceptions are reported here; a save that returns false has already shown its
        // message in created or updated, or found the dialog gone.
        if (self) {
            const UxLocalizations l10n;
            StyledToast::fail(_type == FormType::create ? l10n.addFail() : l10n.updateFail());
        }
    }
    if (!self)
        co_return;
    // Cleared after a failure too, so the writer can correct the form and confirm again.
    _saving = false;
    if (busy)
        busy->finish();
    if (saved)
        StyledDialog::dismissOwn(this);
}

// Awaits a create call and returns the new item, or nothing if the call failed or the dialog
// closed meanwhile. The template is defined in this source file, so it can be instantiated for the
// calls made here but not from another file.
template <typename T>
QCoro::Task<std::optional<T>> WritingItemDialog::created(QCoro::Task<DataResponse<T>> call)
{
    QPointer<WritingItemDialog> self(this);
    const DataResponse<T> made = co_await std::move(call);
    // The wait begins after the answer has come, so it adds to the time of the call instead of
    // setting a minimum.
    co_await Delays::wait(Delays::itemSaveMs);
    // The item may exist in the store by now; the empty result makes the caller stop before it
    // touches the destroyed dialog, so its callback is skipped.
    if (!self)
        co_return std::nullopt;
    if (!made.success || !made.data) {
        StyledToast::fail(UxLocalizations().addFail());
        co_return std::nullopt;
    }
    co_return made.data;
}

// The counterpart of created for edits, where the answer is just a flag. False covers both a
// refusal, which is told in a toast, and a closed dialog, which is not.
QCoro::Task<bool> WritingItemDialog::updated(QCoro::Task<DataResponse<bool>> call)
{
    QPointer<WritingItemDialog> self(this);
    const DataResponse<bool> done = co_await std::move(call);
    co_await Delays::wait(Delays::itemSaveMs);
    if (!self)
        co_return false;
    if (!done.success)
        StyledToast::fail(UxLocalizations().updateFail());
    co_return done.success;
}

// The base is initialised before the members, so the optional is tested for the form type before
// it is moved into _notebook. The edit type therefore implies that _notebook has a value, and save
// dereferences it on that ground.
NotebookDialog::NotebookDialog(PageTreeBloc& bloc, QString userId, std::optional<Notebook> notebook,
                               std::function<void(const Notebook&)> onSaved, QWidget* parent)
    : WritingItemDialog(notebook ? FormType::edit : FormType::create, bloc, std::move(userId),
                        parent),
      _notebook(std::move(notebook)), _onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("notebookDialog"));
    const UxLocalizations l10n;
    QWidget* fields = fieldColumn(this);
    auto* column = static_cast<QVBoxLayout*>(fields->layout());
    column->addWidget(titleField(_form, _notebook ? _notebook->title : QString(), fields));
    // A missing icon and an empty one are treated alike, as is the style below, so an edited
    // notebook without them starts from the same defaults as a new one.
    const QString emoji = _notebook ? _notebook->emojiIcon.value_or(QString()) : QString();
    column->addWidget(
        new StyledEmojiField(_form, emoji.isEmpty() ? QStringLiteral("📓") : emoji, 348, fields));
    const QString style = _notebook ? _notebook->style.value_or(QString()) : QString();
    column->addWidget(
        new StyledColorField(_form, style.isEmpty() ? QStringLiteral("mint") : style, fields));
    build(_type == FormType::create ? l10n.addItem(l10n.notebook())
                                    : l10n.editItem(l10n.notebook()),
          fields);
}

QCoro::Task<bool> NotebookDialog::save()
{
    // The values are copied before the first wait and live in the coroutine, so the saved item
    // matches what was sent even if the form changes meanwhile.
    const QString title = fieldText(_form, "title");
    const QString emoji = fieldText(_form, "emoji");
    const QString style = fieldText(_form, "style");
    if (_type == FormType::create) {
        QCoro::Task<DataResponse<Notebook>> call =
            _bloc.createNotebook(emoji, style, title, _userId);
        QCoro::Task<std::optional<Notebook>> step = created(std::move(call));
        const std::optional<Notebook> made = co_await std::move(step);
        if (!made)
            co_return false;
        // The callback is optional, and calling an empty std::function would throw.
        if (_onSaved)
            _onSaved(*made);
        co_return true;
    }
    QCoro::Task<DataResponse<bool>> call = _bloc.updateNotebook(emoji, _notebook->id, style, title);
    QCoro::Task<bool> step = updated(std::move(call));
    // A true result also means the dialog is still alive, which makes reading _notebook and
    // _onSaved below valid.
    if (!co_await std::move(step))
        co_return false;
    // The update returns no item, so one is put together from the sent values and the known id.
    // Its other fields keep their defaults; a receiver should take over these four and not replace
    // its whole notebook.
    Notebook saved;
    saved.title = title;
    saved.emojiIcon = emoji;
    saved.style = style;
    saved.id = _notebook->id;
    if (_onSaved)
        _onSaved(saved);
    co_return true;
}

// The notebook id is used only to create a story; an edit goes by the story's own id.
StoryDialog::StoryDialog(PageTreeBloc& bloc, QString userId, QString notebookId,
                         std::optional<Story> story, std::function<void(const Story&)> onSaved,
                         QWidget* parent)
    : WritingItemDialog(story ? FormType::edit : FormType::create, bloc, std::move(userId), parent),
      _notebookId(std::move(notebookId)), _story(std::move(story)), _onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("storyDialog"));
    const UxLocalizations l10n;
    QWidget* fields = fieldColumn(this);
    auto* column = static_cast<QVBoxLayout*>(fields->layout());
    column->addWidget(titleField(_form, _story ? _story->title : QString(), fields));
    // No default is filled in here, unlike for a notebook: a story without an icon passes an empty
    // one to the field.
    column->addWidget(new StyledEmojiField(
        _form, _story ? _story->emojiIcon.value_or(QString()) : QString(), 348, fields));
    build(_type == FormType::create ? l10n.addItem(l10n.story()) : l10n.editItem(l10n.story()),
          fields);
}

QCoro::Task<bool> StoryDialog::save()
{
    const QString title = fieldText(_form, "title");
    const QString emoji = fieldText(_form, "emoji");
    if (_type == FormType::create) {
        QCoro::Task<DataResponse<Story>> call =
            _bloc.createStory(emoji, _notebookId, title, _userId);
        QCoro::Task<std::optional<Story>> step = created(std::move(call));
        const std::optional<Story> made = co_await std::move(step);
        if (!made)
            co_return false;
        // Gets the story as the bloc returned it, whereas the edit branch below passes on one with
        // just id, title and icon.
        if (_onSaved)
            _onSaved(*made);
        co_return true;
    }
    QCoro::Task<DataResponse<bool>> call = _bloc.updateStory(emoji, _story->id, title);
    QCoro::Task<bool> step = updated(std::move(call));
    if (!co_await std::move(step))
        co_return false;
    Story saved;
    saved.title = title;
    saved.emojiIcon = emoji;
    saved.id = _story->id;
    if (_onSaved)
        _onSaved(saved);
    co_return true;
}

// A group is held as a Page and has a title field alone. The story id serves creation only, as the
// parent of the new group.
GroupDialog::GroupDialog(PageTreeBloc& bloc, QString userId, QString storyId,
                         std::optional<Page> group, std::function<void(const Page&)> onSaved,
                         QWidget* parent)
    : WritingItemDialog(group ? FormType::edit : FormType::create, bloc, std::move(userId), parent),
      _storyId(std::move(storyId)), _group(std::move(group)), _onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("groupDialog"));
    const UxLocalizations l10n;
    QWidget* fields = fieldColumn(this);
    static_cast<QVBoxLayout*>(fields->layout())
        ->addWidget(titleField(_form, _group ? _group->title : QString(), fields));
    build(_type == FormType::create ? l10n.addItem(l10n.group()) : l10n.editItem(l10n.group()),
          fields);
}

QCoro::Task<bool> GroupDialog::save()
{
    const QString title = fieldText(_form, "title");
    if (_type == FormType::create) {
        QCoro::Task<DataResponse<Page>> call = _bloc.createGroup(_storyId, title, _userId);
        QCoro::Task<std::optional<Page>> step = created(std::move(call));
        const std::optional<Page> made = co_await std::move(step);
        if (!made)
            co_return false;
        if (_onSaved)
            _onSaved(*made);
        co_return true;
    }
    // Reached only for the edit type, which the constructor chooses exactly when a group was
    // given, so _group has a value.
    QCoro::Task<DataResponse<bool>> call = _bloc.updateGroup(_group->id, title);
    QCoro::Task<bool> step = updated(std::move(call));
    if (!co_await std::move(step))
        co_return false;
    // Carries only the id and the new title, so the receiver must keep the rest of what it knows
    // about the group.
    Page saved;
    saved.title = title;
    saved.id = _group->id;
    if (_onSaved)
        _onSaved(saved);
    co_return true;
}
