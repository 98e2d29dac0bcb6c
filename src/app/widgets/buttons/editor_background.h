#pragma once

#include <QString>

#include <functional>

// Whether the writer's own picture lies behind the editor: the profile's
// editor background is "custom" and the file "custom.png" is in the
// "backgrounds" folder of the data folder. The root view hands in how to read
// the profile's setting; it is read each time, never cached.
namespace EditorBackground {

void setSettingReader(std::function<QString()> reader);
QString customFilePath();
bool isCustomInUse();

} // namespace EditorBackground
