#pragma once

#include "domain/usecases/utility/download_usecase.h"
#include "platform/state/cubit.h"

#include <QList>
#include <QString>

#include <optional>

class FontRegistry;
class OpenFileDialog;

struct FontCatalogueEntry {
    QString key;
    QString name; // fixed in every language; "Custom" shows the text of "customFont"
    bool isLocal = false;
};

struct FontState {
    bool operator==(const FontState&) const = default;
};

// Checks, downloads, imports and registers the editor's fonts. A service with
// a state holder's life: its state never changes. Only keys of the catalogue
// name files, so no outside text reaches a path.
class FontCubit : public Cubit<FontState> {
    Q_OBJECT
  public:
    static inline const QString kCustom = QStringLiteral("Custom");

    FontCubit(DownloadUseCase& download, FontRegistry& registry, OpenFileDialog& openDialog);

    static const QList<FontCatalogueEntry>& catalogue();
    static bool isCatalogued(const QString& key);
    // data folder + "/fonts/" + key + "-Regular.ttf"
    static QString fontPath(const QString& key);
    static QString downloadUrl(const QString& key);
    static QString previewUrl(const QString& key);

    // True for an empty key; for a catalogue key whether its file is there;
    // false for any other key ("system" among them).
    QCoro::Task<bool> checkFont(QString key);
    // Downloads the file when missing and registers it under the key. A
    // remote family's file that does not register is removed.
    QCoro::Task<bool> loadFont(QString key);
    // Installs a picked .ttf file as the "Custom" font; none when cancelled.
    // The installed file is replaced only by a file that registered.
    QCoro::Task<std::optional<bool>> importFont();

  private:
    DownloadUseCase& _download;
    FontRegistry& _registry;
    OpenFileDialog& _openDialog;
};
