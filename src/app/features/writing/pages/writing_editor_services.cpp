/*
 * Carries the page editor's requests to the writing state, the page tree and the screen's hooks.
 * Hooks may be left empty: each is tested before it is called, and an empty one makes its request
 * do nothing or return a neutral answer.
 */
#include "app/features/writing/pages/writing_editor_services.h"

#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/widgets/export_run.h"
#include "app/features/writing/widgets/recent_open_dialog.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_toast.h"
#include "core/utils/fire_and_forget.h"

WritingEditorServices::WritingEditorServices(WritingBloc& writing, PageTreeBloc& tree,
                                             WritingContext context, Hooks hooks)
    : _writing(writing), _tree(tree), _context(std::move(context)), _hooks(std::move(hooks))
{
}

QCoro::Task<bool> WritingEditorServices::keepTextAsVersion()
{
    QCoro::Task<bool> keeping = _writing.keepOpenPageAsVersion();
    co_return co_await std::move(keeping);
}

bool WritingEditorServices::isConnected() const
{
    return _context.connected();
}

QCoro::Task<QString> WritingEditorServices::uploadImage(QString filePath)
{
    // The same answer as an upload that brought nothing back, so the caller has one case to
    // handle.
    if (!_hooks.uploadImage)
        co_return QString();
    QCoro::Task<QString> upload = _hooks.uploadImage(filePath);
    co_return co_await std::move(upload);
}

bool WritingEditorServices::isSoundEffectOn() const
{
    // With no hook the sound effect counts as off.
    return _hooks.isSoundEffectOn && _hooks.isSoundEffectOn();
}

void WritingEditorServices::playKeydown()
{
    if (_hooks.playTypingSound)
        _hooks.playTypingSound(TypingSound::keydown);
}

void WritingEditorServices::playSpace()
{
    if (_hooks.playTypingSound)
        _hooks.playTypingSound(TypingSound::space);
}

void WritingEditorServices::playEnter()
{
    if (_hooks.playTypingSound)
        _hooks.playTypingSound(TypingSound::enter);
}

void WritingEditorServices::showRecentPages()
{
    StyledDialog::show(RecentOpenDialog::make(_writing, _tree, _context));
}

void WritingEditorServices::exportCurrentPage()
{
    // The export runs on after this method returns, so its callback holds a guarded pointer and
    // tests it when called.
    QPointer<WritingBloc> writing(&_writing);
    // The page id is read here, as the export starts. The context is copied into the callback,
    // which therefore does not depend on this object still existing.
    fireAndForget(
        runExport(ExportRun{
            .writing = _writing,
            .tree = _tree,
            .type = WritingItemType::page,
            .id = _writing.state().currentPage.id,
            .isConnected = [context = _context] { return context.connected(); },
            .export_ = [writing](ExportOptions options) -> QCoro::Task<DataResponse<bool>> {
                // With the writing state gone there is nothing to export: the call ends without an
                // error, and its data says that nothing was written.
                if (!writing)
                    co_return DataResponse<bool>{.success = true, .data = false};
                QCoro::Task<DataResponse<bool>> exporting =
                    writing->exportCurrentPage(std::move(options));
                co_return co_await std::move(exporting);
            }}),
        QStringLiteral("WritingEditorServices.export"));
}

void WritingEditorServices::showZenPanel(const QString& text,
                                         std::function<void(const QString&)> update)
{
    // Without the hook no panel opens and `update` is dropped uncalled.
    if (_hooks.zenMode)
        _hooks.zenMode(text, std::move(update));
}
