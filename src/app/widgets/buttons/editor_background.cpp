#include "app/widgets/buttons/editor_background.h"

#include "app/core/global/global.h"
#include "app/core/images/image_check.h"

#include <QFileInfo>

namespace {
std::function<QString()>& reader()
{
    static std::function<QString()> value;
    return value;
}
} // namespace

void EditorBackground::setSettingReader(std::function<QString()> settingReader)
{
    reader() = std::move(settingReader);
}

QString EditorBackground::customFilePath()
{
    return Global::applicationDocumentPath + QStringLiteral("/backgrounds/custom.png");
}

bool EditorBackground::isCustomInUse()
{
    if (!reader() || reader()() != QLatin1String("custom"))
        return false;
    return QFileInfo(customFilePath()).isFile();
}

ImageCheck::Result EditorBackground::readPicture(const QString& path)
{
    // The name says PNG whatever was imported: ImageCheck goes by the content.
    // The picture covers the window, which is at most as large as a screen.
    return ImageCheck::read(path, ImageCheck::screenBound(), Qt::KeepAspectRatioByExpanding);
}

QImage EditorBackground::loadPicture(const QString& path)
{
    return readPicture(path).image;
}

EditorBackgroundNotifier* EditorBackground::notifier()
{
    static EditorBackgroundNotifier value;
    return &value;
}

void EditorBackground::notifyChanged()
{
    emit notifier()->changed();
}
