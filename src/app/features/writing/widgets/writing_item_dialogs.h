#pragma once

#include "domain/core/enums.h"
#include "domain/entities/notebook.h"
#include "domain/entities/page.h"
#include "domain/entities/story.h"

#include "domain/core/data_response.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class FormDialog;
class FormState;
class LoadingTextButton;
class PageTreeBloc;

// The form dialogs that create or edit a notebook, a story or a group. Each
// holds its form: a title of 1 to 100 characters, and the emoji and colour
// where the item has them. Confirm validates, shows its button busy while
// the store works (a press meanwhile starts nothing), and on success hands
// the saved item to the caller and closes this dialog, not whatever lies on
// top of it by then. A failure keeps the dialog open with what was typed.
class WritingItemDialog : public QWidget {
    Q_OBJECT

  public:
    FormState* form() const { return _form; }
    FormDialog* formDialog() const { return _dialog; }
    // Whether a save is running.
    bool isSaving() const { return _saving; }

  protected:
    WritingItemDialog(FormType type, PageTreeBloc& bloc, QString userId, QWidget* parent);
    // Builds the frame around the fields; call once the fields are in `fields`.
    void build(const QString& heading, QWidget* fields);
    // Creates or updates the item from the saved form; true when it was saved
    // and handed to the caller.
    virtual QCoro::Task<bool> save() = 0;
    // The item a create call stored, after the dialog's pause; none when it
    // failed ("addFail" shown) or the dialog is gone.
    template <typename T> QCoro::Task<std::optional<T>> created(QCoro::Task<DataResponse<T>> call);
    // Whether an update call succeeded, after the pause ("updateFail" shown
    // when not); false when the dialog is gone.
    QCoro::Task<bool> updated(QCoro::Task<DataResponse<bool>> call);
    void showEvent(QShowEvent* event) override;

    FormType _type;
    PageTreeBloc& _bloc;
    QString _userId;
    FormState* _form;

  private:
    void confirm(LoadingTextButton* button);
    QCoro::Task<void> run(LoadingTextButton* button);

    FormDialog* _dialog = nullptr;
    bool _saving = false;
};

class NotebookDialog : public WritingItemDialog {
    Q_OBJECT

  public:
    NotebookDialog(PageTreeBloc& bloc, QString userId, std::optional<Notebook> notebook,
                   std::function<void(const Notebook&)> onSaved, QWidget* parent = nullptr);

  protected:
    QCoro::Task<bool> save() override;

  private:
    std::optional<Notebook> _notebook;
    std::function<void(const Notebook&)> _onSaved;
};

class StoryDialog : public WritingItemDialog {
    Q_OBJECT

  public:
    // `notebookId`: where a new story goes ("" for the default notebook).
    StoryDialog(PageTreeBloc& bloc, QString userId, QString notebookId, std::optional<Story> story,
                std::function<void(const Story&)> onSaved, QWidget* parent = nullptr);

  protected:
    QCoro::Task<bool> save() override;

  private:
    QString _notebookId;
    std::optional<Story> _story;
    std::function<void(const Story&)> _onSaved;
};

class GroupDialog : public WritingItemDialog {
    Q_OBJECT

  public:
    // `storyId`: where a new group goes.
    GroupDialog(PageTreeBloc& bloc, QString userId, QString storyId, std::optional<Page> group,
                std::function<void(const Page&)> onSaved, QWidget* parent = nullptr);

  protected:
    QCoro::Task<bool> save() override;

  private:
    QString _storyId;
    std::optional<Page> _group;
    std::function<void(const Page&)> _onSaved;
};
