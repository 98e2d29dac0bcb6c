#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class EditorServices;
class QImage;
class QMimeData;
class QWidget;

// Images of the page editor: a picked file, a pasted file or image, a dropped
// file. Each image is uploaded and its address inserted at the selection as
// "![name](address) ". A dropped text or Markdown file replaces the text;
// any other dropped file is refused with a message that names it.
// One upload at a time per editor. The editor's text field owns it and gives
// it the two edits it makes.
class EditorImages : public QObject {
    Q_OBJECT

  public:
    static constexpr qint64 sizeLimit = 5'242'880;
    // A text this long (in UTF-16 units) that comes in at once, dropped or
    // pasted, holds the editor a while (a second or more at a few million):
    // the loading card shows meanwhile. Tests lower it, so that a short
    // text stands for a long one.
    static inline qsizetype longTextUnits = 500'000;

    struct Edits {
        // Puts the text in front of the selection.
        std::function<void(const QString&)> insertBeforeSelection;
        // Replaces the whole text.
        std::function<void(const QString&)> replaceText;
    };

    // `field` is the parent of the file dialog and of this object.
    EditorImages(QWidget* field, Edits edits, std::shared_ptr<EditorServices> services);
    // Removes the pasted images' files of uploads still running: an upload
    // left waiting when the program ends never finishes to remove its own.
    ~EditorImages() override;

    bool isUploading() const { return _isUploading; }

    // Ctrl+Alt+I, Ctrl+V and a drop start these without waiting.
    void pickImage();
    void handlePasted();
    void handleDrop(const QMimeData* mime);

    QCoro::Task<void> pastedImageFromFile(QString path);
    QCoro::Task<void> pastedImageFromClipBoard(QImage image);
    // Reads a dropped text file in the encoding its bytes are in (see
    // TextFileReader), has the text it replaces kept as a version, and sets
    // the editor's text; false, with a message that names the file and says
    // why, and the text untouched, when the file is no text (or empty), or
    // the version is not kept.
    QCoro::Task<bool> dropTextFile(QString path);

    void insertImage(const QString& name, const QString& link);

    static bool isAcceptedImageType(const QString& mimeType);

  private:
    QCoro::Task<void> _handlePastedImage(QString path, QString name,
                                         std::shared_ptr<class QTemporaryFile> temp);

    QWidget* _field;
    Edits _edits;
    std::shared_ptr<EditorServices> _services;
    bool _isUploading = false;
    std::weak_ptr<class QTemporaryFile> _pastedFile;
};
