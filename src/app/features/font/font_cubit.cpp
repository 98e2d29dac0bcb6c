#include "app/features/font/font_cubit.h"

#include "app/core/global/global.h"
#include "app/features/font/font_registry.h"
#include "core/app_settings.h"
#include "core/utils/logger.h"
#include "platform/dialogs/open_file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

FontCubit::FontCubit(DownloadUseCase& download, FontRegistry& registry, OpenFileDialog& openDialog)
    : Cubit(FontState{}), _download(download), _registry(registry), _openDialog(openDialog)
{
}

const QList<FontCatalogueEntry>& FontCubit::catalogue()
{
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
    if (!isCatalogued(key))
        co_return false;
    QPointer<FontCubit> self(this);
    const QString path = fontPath(key);
    try {
        if (!QFileInfo::exists(path)) {
            DownloadParams params{.url = downloadUrl(key), .savePath = path};
            co_await _download.call(params);
            if (!self)
                co_return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            co_return false;
        const QByteArray data = file.readAll();
        co_return _registry.registerFont(data, key);
    } catch (...) {
        Logger::error(QStringLiteral("font not loaded: %1").arg(key), std::current_exception());
        co_return false;
    }
}

QCoro::Task<std::optional<bool>> FontCubit::importFont()
{
    QPointer<FontCubit> self(this);
    QList<OpenFileDialog::FileTypeGroup> groups{{QStringLiteral("fonts"), {QStringLiteral("ttf")}}};
    const std::optional<QString> picked = co_await _openDialog.getOpenPath(groups);
    if (!picked || !self)
        co_return std::nullopt;
    const QString folder = Global::applicationDocumentPath + QStringLiteral("/fonts");
    const QString target = fontPath(kCustom);
    // Copied to a side file first: a copy that fails keeps the previous font.
    const QString incoming = target + QStringLiteral(".part");
    if (!QDir().mkpath(folder))
        co_return false;
    QFile::remove(incoming);
    if (!QFile::copy(*picked, incoming))
        co_return false;
    QFile::remove(target);
    if (!QFile::rename(incoming, target))
        co_return false;
    const QString key = kCustom;
    co_return co_await loadFont(key);
}
