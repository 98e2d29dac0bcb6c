#include "app/features/editor/editor_images.h"

#include "app/core/images/image_check.h"
#include "app/features/editor/editor_services.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/delayed_loading.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "platform/text/text_file_reader.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace {

QString mimeTypeOf(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.name();
}

QString firstLocalFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

EditorImages::EditorImages(QWidget* field, Edits edits, std::shared_ptr<EditorServices> services)
    : QObject(field), _field(field), _edits(std::move(edits)), _services(std::move(services))
{
}

EditorImages::~EditorImages()
{
    // The upload may still read it: an open file goes on being readable.
    if (const std::shared_ptr<QTemporaryFile> temp = _pastedFile.lock())
        temp->remove();
}

bool EditorImages::isAcceptedImageType(const QString& mimeType)
{
    return mimeType == u"image/jpeg" || mimeType == u"image/png" || mimeType == u"image/gif";
}

void EditorImages::pickImage()
{
    const QString path = _services->pickImageFile(_field);
    fireAndForget(pastedImageFromFile(path), u"pick image"_qs);
}

void EditorImages::handlePasted()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) {
        _services->showToast(EditorToastKind::Fail, UxLocalizations().uploadFail());
        Logger::error(u"_handlePasted"_qs, u"the clipboard cannot be read"_qs);
        return;
    }
    const QString file = firstLocalFile(mime);
    if (!file.isEmpty()) {
        fireAndForget(pastedImageFromFile(file), u"_handlePasted"_qs);
        return;
    }
    if (mime->hasImage())
        fireAndForget(pastedImageFromClipBoard(qvariant_cast<QImage>(mime->imageData())),
                      u"_handlePasted"_qs);
}

void EditorImages::handleDrop(const QMimeData* mime)
{
    // Only the first file counts.
    const QList<QUrl> urls = mime ? mime->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    const QString type = mimeTypeOf(path);
    if (type == u"text/plain" || type == u"md" || path.endsWith(u".md")) {
        fireAndForget(dropTextFile(path), u"drop file error"_qs);
        return;
    }
    if (isAcceptedImageType(type)) {
        fireAndForget(pastedImageFromFile(path), u"drop file error"_qs);
        return;
    }
    // A writer whose chapters are Word files learns why nothing came in.
    const QString name = QFileInfo(path).fileName();
    Logger::info(u"drop file error: "_qs + path + u" is of a kind a page does not take ("_qs +
                 (type.isEmpty() ? u"unknown"_qs : type) + u")"_qs);
    _services->showToast(EditorToastKind::Fail,
                         UxLocalizations().droppedFileNotTaken(name.isEmpty() ? path : name));
}

namespace {

// Why a dropped file is not taken, for the writer; it names the file.
QString refusalText(const TextFileReader::Result& read, const QString& name)
{
    const UxLocalizations l10n;
    switch (read.refusal) {
    case TextFileReader::Refusal::none:
        break;
    case TextFileReader::Refusal::unreadable:
        return l10n.textFileUnreadable(name, read.error);
    case TextFileReader::Refusal::empty:
        return l10n.textFileEmpty(name);
    case TextFileReader::Refusal::notText:
        return l10n.textFileNotText(name);
    case TextFileReader::Refusal::unknownEncoding:
        return l10n.textFileUnknownEncoding(name);
    case TextFileReader::Refusal::unmarkedUtf16:
        return l10n.textFileUnmarkedUtf16(name);
    }
    return QString();
}

} // namespace

QCoro::Task<bool> EditorImages::dropTextFile(QString path)
{
    const QString name = QFileInfo(path).fileName();
    const TextFileReader::Result read = TextFileReader::read(path);
    if (!read.isText()) {
        Logger::info(u"drop file error: "_qs + path + u" is refused: "_qs +
                     refusalText(read, name));
        _services->showToast(EditorToastKind::Fail, refusalText(read, name));
        co_return false;
    }
    // The replacement is no undo step: the text it replaces is kept first,
    // as a version the writer can restore.
    QPointer<EditorImages> self(this);
    QCoro::Task<bool> keeping = _services->keepTextAsVersion();
    const bool kept = co_await std::move(keeping);
    if (!self)
        co_return false;
    if (!kept) {
        Logger::error(u"drop file error"_qs, u"the page's text could not be kept as a version"_qs);
        _services->showToast(EditorToastKind::Fail, UxLocalizations().updateFail());
        co_return false;
    }
    std::optional<DelayedLoading> loading;
    if (read.text.size() >= longTextUnits) {
        loading.emplace();
        loading->showNow();
    }
    _edits.replaceText(read.text);
    co_return true;
}

QCoro::Task<void> EditorImages::pastedImageFromFile(QString path)
{
    if (path.isEmpty())
        co_return;
    const UxLocalizations l10n;
    if (!isAcceptedImageType(mimeTypeOf(path))) {
        _services->showToast(EditorToastKind::Fail, l10n.invalidFormat());
        co_return;
    }
    if (!QFileInfo(path).isFile()) {
        _services->showToast(EditorToastKind::Fail, l10n.fileNotExist());
        co_return;
    }
    // The name is only a claim: what goes up must be a whole picture. A file
    // past the limit is refused as too large without being decoded.
    if (QFileInfo(path).size() <= sizeLimit) {
        const ImageCheck::Result checked = ImageCheck::check(path);
        if (!checked.isTaken()) {
            _services->showToast(EditorToastKind::Fail, ImageCheck::refusalText(checked));
            co_return;
        }
    }
    QString name = QFileInfo(path).completeBaseName();
    QCoro::Task<void> upload = _handlePastedImage(std::move(path), std::move(name), nullptr);
    co_await std::move(upload);
}

QCoro::Task<void> EditorImages::pastedImageFromClipBoard(QImage image)
{
    if (image.isNull())
        co_return;
    // Offline or busy ends the attempt before anything is written.
    if (!_services->isConnected()) {
        _services->showToast(EditorToastKind::Info, UxLocalizations().deviceOffline());
        co_return;
    }
    if (_isUploading)
        co_return;
    const QString name =
        u"image_"_qs + QDateTime::currentDateTime().toString(u"yyMMddHHmmss"_qs) + u".jpg"_qs;
    // A unique file, removed when the upload ends whichever way it ends.
    auto temp = std::make_shared<QTemporaryFile>(QDir::tempPath() + u"/image_XXXXXX.jpg"_qs);
    // JPEG has no alpha: what is transparent becomes white, as it shows on a page.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    if (!temp->open() || !flat.save(temp.get(), "JPG")) {
        _services->showToast(EditorToastKind::Fail, UxLocalizations().uploadFail());
        Logger::error(u"_handlePasted"_qs, u"the pasted image cannot be written"_qs);
        co_return;
    }
    temp->close();
    _pastedFile = temp;
    QString path = temp->fileName();
    QString linkName = name;
    QCoro::Task<void> upload =
        _handlePastedImage(std::move(path), std::move(linkName), std::move(temp));
    co_await std::move(upload);
}

QCoro::Task<void>
EditorImages::_handlePastedImage(QString path, QString name,
                                 [[maybe_unused]] std::shared_ptr<QTemporaryFile> temp)
{
    // `temp` lives in the coroutine's frame: the temporary file is removed
    // when the upload ends, whichever way it ends.
    const UxLocalizations l10n;
    // The services outlive the editor in the coroutine's own copy, so that
    // the loading overlay closes even when the editor is gone meanwhile.
    const std::shared_ptr<EditorServices> services = _services;
    if (!services->isConnected()) {
        services->showToast(EditorToastKind::Info, l10n.deviceOffline());
        co_return;
    }
    if (_isUploading)
        co_return;
    _isUploading = true;
    services->showLoading(l10n.uploading() + u"..."_qs);
    QPointer<EditorImages> self(this);
    try {
        if (QFileInfo(path).size() > sizeLimit) {
            services->dismissLoading();
            services->showToast(EditorToastKind::Fail, l10n.imageTooLarge());
            _isUploading = false;
            co_return;
        }
        QCoro::Task<QString> upload = services->uploadImage(path);
        const QString address = co_await std::move(upload);
        services->dismissLoading();
        if (!self)
            co_return; // the editor is gone: nowhere to insert
        _isUploading = false;
        if (address.isEmpty()) {
            services->showToast(EditorToastKind::Fail, l10n.uploadFail());
        } else {
            services->showToast(EditorToastKind::Success, l10n.uploadSuccess());
            insertImage(name, address);
        }
    } catch (...) {
        services->dismissLoading();
        services->showToast(EditorToastKind::Fail, l10n.uploadFail());
        Logger::error(u"上传图片出错"_qs, std::current_exception());
        if (self)
            _isUploading = false;
    }
}

void EditorImages::insertImage(const QString& name, const QString& link)
{
    QString cleaned = name.trimmed();
    cleaned.replace(u' ', u'_');
    cleaned.remove(u"image_picker"_qs);
    _edits.insertBeforeSelection(u"!["_qs + cleaned + u"]("_qs + link + u") "_qs);
}
