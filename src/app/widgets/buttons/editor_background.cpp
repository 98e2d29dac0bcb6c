#include "app/widgets/buttons/editor_background.h"

#include "app/core/global/global.h"

#include <QFileInfo>
#include <QImageReader>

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

QImage EditorBackground::loadPicture(const QString& path)
{
    QImageReader picture(path);
    // The name says PNG whatever was imported: the content decides.
    picture.setDecideFormatFromContent(true);
    picture.setAutoTransform(true);
    return picture.read();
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
