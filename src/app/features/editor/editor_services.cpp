#include "app/features/editor/editor_services.h"

#include <QFileDialog>

QString EditorServices::pickImageFile(QWidget* parent)
{
    const QString filter = u"images (*.jpg *.png *.gif *.jpeg)"_qs;
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}
