/*
 * Maps the editor's font keys to files on disk and on the content server, and turns those files
 * into registered fonts. The key list gates the work: checkFont and loadFont look a key up there
 * before building a path from it. loadFont and importFont both end in the registry, one with a
 * file that is on disk or downloaded first, the other with bytes the user picked. checkFont only
 * looks for the file and registers nothing.
 */
#include "app/features/font/font_cubit.h"

#include "app/core/global/global.h"
#include "app/features/font/font_registry.h"
#include "app/l10n/ux_localizations.h"
#include "core/app_settings.h"
#include "core/utils/logger.h"
#include "platform/dialogs/open_file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

FontCubit::FontCubit(DownloadUseCase& download, FontRegistry& registry, OpenFileDialog& openDialog)
    : Cubit(FontState{}), _download(download), _registry(registry), _openDialog(openDialog)
{
}

const QList<FontCatalogueEntry>& FontCubit::catalogue()
{
    // Built once on first use, so the returned reference stays valid. The order here is the order
    // of the rows in the font dialog. The last field is true for a font without a preview picture
    // on the server.
    static const QList<FontCatalogueEntry> entries{
        {kCustom, QStringLiteral("自定义字体"), true},
        {QStringLiteral("HarmonyOS"), QStringLiteral("鸿蒙字体"), false},
        {QStringLiteral("FangZhengShuSong"), QStringLiteral("方正书宋"), false},
        {QStringLiteral("MaoKenWangTangYuanTi"), QStringLiteral("猫啃网糖圆体"), false},
    };
    return entries;
}

bool FontCubit::isCatalogued(const QString& key)
{
    for (const FontCatalogueEntry& entry : catalogue())
        if (entry.key == key)
            return true;
    return false;
}

QString FontCubit::fontPath(const QString& key)
{
    return Global::applicationDocumentPath + QStringLiteral("/fonts/") + key +
           QStringLiteral("-Regular.ttf");
}

// For "HarmonyOS" this gives the content server's address followed by
// "/fonts/HarmonyOS-Regular.ttf". The key goes in as it is, so it must be a catalogued one.
QString FontCubit::downloadUrl(const QString& key)
{
    return AppSettings::current().contentServer + QStringLiteral("/fonts/") + key +
           QStringLiteral("-Regular.ttf");
}

QString FontCubit::previewUrl(const QString& key)
{
    return AppSettings::current().contentServer + QStringLiteral("/fonts/") + key +
           QStringLiteral("-Regular.png");
}

QCoro::Task<bool> FontCubit::checkFont(QString key)
{
    if (key.isEmpty())
        co_return true;
    if (!isCatalogued(key))
        co_return false;
    co_return QFileInfo::exists(fontPath(key));
}

QCoro::Task<bool> FontCubit::loadFont(QString key)
{
    // Unlike checkFont, an empty key fails here: there is no file to register for it.
    if (!isCatalogued(key))
        co_return false;
    QPointer<FontCubit> self(this);
    const QString path = fontPath(key);
    try {
        // A file already on disk is registered without touching the network.
        if (!QFileInfo::exists(path)) {
            DownloadParams params{.url = downloadUrl(key), .savePath = path};
            co_await _download.call(params);
            // The cubit may be destroyed during the download, and `_registry` is reached through
            // it.
            if (!self)
                co_return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            co_return false;
        const QByteArray data = file.readAll();
        file.close();
        if (_registry.registerFont(data, key))
            co_return true;
        // A remote family that does not register would count as downloaded
        // for good and never be fetched again; it goes, so the next choice
        // downloads it afresh. The imported font is the user's only copy.
        if (key != kCustom) {
            Logger::info(QStringLiteral("font %1 did not register; its file is removed").arg(key));
            QFile::remove(path);
        }
        co_return false;
    } catch (...) {
        Logger::error(QStringLiteral("font not loaded: %1").arg(key), std::current_exception());
        co_return false;
    }
}

QCoro::Task<std::optional<bool>> FontCubit::importFont()
{
    QPointer<FontCubit> self(this);
    QList<OpenFileDialog::FileTypeGroup> groups{{UxLocalizations().fonts(), {QStringLiteral("ttf")}}};
    const std::optional<QString> picked = co_await _openDialog.getOpenPath(groups);
    // Nothing below suspends again, so this one check covers every later use of the members.
    if (!picked || !self)
        co_return std::nullopt;
    const QString folder = Global::applicationDocumentPath + QStringLiteral("/fonts");
    const QString target = fontPath(kCustom);
    if (!QDir().mkpath(folder))
        co_return false;
    // The picked file is written beside the installed font and replaces it
    // in one rename; only then is it registered. A file that is no font, or
    // a copy that breaks off or cannot be put in place, keeps the previous
    // font, on disk and on screen.
    QSaveFile incoming(target);
    QFile source(*picked);
    // The source is opened first: when it cannot be read, no temporary file is created beside the
    // target.
    if (!source.open(QIODevice::ReadOnly) || !incoming.open(QIODevice::WriteOnly))
        co_return false;
    const QByteArray data = source.readAll();
    // readAll returns what it got even when reading breaks off, so the error state has to be asked
    // for separately.
    if (source.error() != QFileDevice::NoError || !_registry.isFont(data)) {
        Logger::info(QStringLiteral("the picked file is no font; the installed one stays"));
        incoming.cancelWriting();
        co_return false;
    }
    // A short write, as on a full disk, counts as a failure just like a failed rename.
    if (incoming.write(data) != data.size() || !incoming.commit()) {
        Logger::info(QStringLiteral("the picked font cannot be saved (%1); the installed one stays")
                         .arg(incoming.errorString()));
        incoming.cancelWriting();
        co_return false;
    }
    co_return _registry.registerFont(data, kCustom);
}
