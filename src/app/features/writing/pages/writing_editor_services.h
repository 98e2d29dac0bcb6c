#pragma once

#include "app/features/editor/editor_services.h"
#include "app/features/writing/writing_context.h"

#include <functional>

class PageTreeBloc;
class WritingBloc;

// What the page editor of the writing screen reaches: connectivity from the
// writing context, the image upload and the zen panel through the screen's
// hooks, and the recent pages and the export of the open page here.
class WritingEditorServices : public EditorServices {
  public:
    struct Hooks {
        // Uploads an image for the signed-in user; "" when nothing came back.
        std::function<QCoro::Task<QString>(QString filePath)> uploadImage;
        std::function<void(const QString& text, std::function<void(const QString&)> update)>
            zenMode;
        std::function<bool()> isSoundEffectOn;
        std::function<void(TypingSound)> playTypingSound;
    };

    WritingEditorServices(WritingBloc& writing, PageTreeBloc& tree, WritingContext context,
                          Hooks hooks);

    bool isConnected() const override;
    QCoro::Task<QString> uploadImage(QString filePath) override;
    bool isSoundEffectOn() const override;
    void playKeydown() override;
    void playSpace() override;
    void playEnter() override;
    QCoro::Task<bool> keepTextAsVersion() override;
    void showRecentPages() override;
    void exportCurrentPage() override;
    void showZenPanel(const QString& text, std::function<void(const QString&)> update) override;

  private:
    WritingBloc& _writing;
    PageTreeBloc& _tree;
    WritingContext _context;
    Hooks _hooks;
};
