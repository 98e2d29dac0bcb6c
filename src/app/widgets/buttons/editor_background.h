#pragma once

#include "app/core/images/image_check.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

// Tells the views that show the writer's background that it changed: the
// profile's choice or the picture itself.
class EditorBackgroundNotifier : public QObject {
    Q_OBJECT
  signals:
    void changed();
};

// Whether the writer's own picture lies behind the editor: the profile's
// editor background is "custom" and the file "custom.png" is in the
// "backgrounds" folder of the data folder. The root view hands in how to read
// the profile's setting; it is read each time, never cached.
namespace EditorBackground {

void setSettingReader(std::function<QString()> reader);
QString customFilePath();
bool isCustomInUse();
// The picture as its bytes say, whatever its name claims (an imported JPEG is
// kept under the name "custom.png"), scaled down to cover the largest screen,
// or why it cannot be shown.
ImageCheck::Result readPicture(const QString& path);
// The picture of readPicture(); null when it cannot be shown.
QImage loadPicture(const QString& path);

EditorBackgroundNotifier* notifier();
void notifyChanged();

} // namespace EditorBackground
