#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

enum class EditorToastKind { Success, Fail, Info };

enum class TypingSound { keydown, space, enter };

// What the page editor needs from the application around it. The writing
// screen implements it over the app-wide state holders (connectivity, image
// upload with the profile's user, audio) and the editor's shortcut targets;
// toasts, the loading overlay, the image preview and closing the topmost
// dialog go to the UI kit's dialog host unless overridden. Tests use a fake.
class EditorServices {
  public:
    virtual ~EditorServices() = default;

    // The last known connectivity.
    virtual bool isConnected() const = 0;
    // Uploads an image file for the signed-in user; yields its public address,
    // or the empty text when the upload gave none. May throw.
    virtual QCoro::Task<QString> uploadImage(QString filePath) = 0;

    virtual void showToast(EditorToastKind kind, const QString& message);
    virtual void showLoading(const QString& message);
    virtual void dismissLoading();

    // The open-file dialog with the "images" group; empty when cancelled.
    virtual QString pickImageFile(QWidget* parent);
    // That group as the dialog's filter, labelled in the current language.
    static QString imageFilter();

    // Typing sounds, while they are on.
    virtual bool isSoundEffectOn() const { return false; }
    virtual void playKeydown() {}
    virtual void playSpace() {}
    virtual void playEnter() {}

    // Keeps the page's text as it stands, with the last typing, as a version
    // of the page: asked before the editor replaces all of it (a dropped
    // text file), which is no undo step. False when it was not kept; the
    // text then stays as it is.
    virtual QCoro::Task<bool> keepTextAsVersion();

    // The targets of the editor's shortcuts and of a tapped image link.
    virtual void showImage(const QString& link);
    virtual void dismissTopDialog();
    virtual void showRecentPages() {}
    virtual void exportCurrentPage() {}
    // `update` sets the editor's text to what the panel hands it; it does
    // nothing once the editor is gone.
    virtual void showZenPanel(const QString& text, std::function<void(const QString&)> update)
    {
        Q_UNUSED(text);
        Q_UNUSED(update);
    }
};
