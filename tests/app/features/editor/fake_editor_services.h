/*
 * Plays the application's part for an editor under test: what the editor asks for is written to
 * public fields, and what it gets back is set in others beforehand. An upload reads the file,
 * sends nothing, and ends as `upload` says, by default with a fixed address. In the Wait mode it
 * stays suspended until a test emits released(), which leaves room to act in the middle of an
 * upload.
 */
#pragma once

#include "app/features/editor/editor_services.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Records what the editor asks of the application, and uploads nothing.
class FakeEditorServices : public QObject, public EditorServices {
    Q_OBJECT

  public:
    // Empty and Throw are the two ways to fail; Wait, once released, ends with the address just as
    // Address does.
    enum class Upload { Address, Empty, Throw, Wait };

    bool connected = true;
    Upload upload = Upload::Address;
    QString pickedFile;
    QStringList toasts; // "kind:text"
    int loadingShown = 0;
    int loadingDismissed = 0;
    QStringList uploadedPaths;
    QList<QByteArray> uploadedBytes;
    QStringList shownImages;
    bool soundOn = false;
    QStringList calls; // the shortcut targets, in order
    std::function<void(const QString&)> zenUpdate;
    QStringList sounds;
    int versionsKept = 0;
    bool keepingFails = false;

    bool isConnected() const override { return connected; }

    QCoro::Task<QString> uploadImage(QString filePath) override
    {
        // Path and bytes are noted before any wait, so a test can look at them while the upload
        // still runs and after the file is gone. A file that cannot be opened adds an empty entry,
        // which keeps the two lists in step.
        uploadedPaths << filePath;
        QFile file(filePath);
        uploadedBytes << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        // Copied, so that a test may change `upload` for the next call while this one waits.
        const Upload mode = upload;
        if (mode == Upload::Wait) {
            auto released = qCoro(this, &FakeEditorServices::released);
            co_await std::move(released);
        }
        if (mode == Upload::Throw)
            throw std::runtime_error("upload failed");
        co_return mode == Upload::Empty ? QString() : u"https://img.example.com/u/1.png"_qs;
    }

    QCoro::Task<bool> keepTextAsVersion() override
    {
        // A version that could not be kept is not counted.
        if (!keepingFails)
            ++versionsKept;
        co_return !keepingFails;
    }

    void showToast(EditorToastKind kind, const QString& message) override
    {
        const char* name = kind == EditorToastKind::Success ? "success"
                           : kind == EditorToastKind::Fail  ? "fail"
                                                            : "info";
        toasts << QString::fromLatin1(name) + u':' + message;
    }
    void showLoading(const QString&) override { ++loadingShown; }
    void dismissLoading() override { ++loadingDismissed; }
    QString pickImageFile(QWidget*) override { return pickedFile; }
    void showImage(const QString& link) override { shownImages << link; }
    bool isSoundEffectOn() const override { return soundOn; }
    void playKeydown() override { sounds << u"key"_qs; }
    void playSpace() override { sounds << u"space"_qs; }
    void playEnter() override { sounds << u"enter"_qs; }

    void dismissTopDialog() override { calls << u"dismiss"_qs; }
    void showRecentPages() override { calls << u"recent"_qs; }
    void exportCurrentPage() override { calls << u"export"_qs; }
    void showZenPanel(const QString& text, std::function<void(const QString&)> update) override
    {
        calls << u"zen:"_qs + text;
        zenUpdate = std::move(update);
    }

  signals:
    void released();
};
