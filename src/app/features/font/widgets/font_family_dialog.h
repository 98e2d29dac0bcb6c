#pragma once

#include "app/features/font/widgets/font_family_services.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QRadioButton>
#include <QString>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;
class QStackedLayout;

// One font of the chooser's list.
struct FontFamilyEntry {
    QString key;
    QString name;
    bool isAvailable = false;
    bool isLocal = false;
    bool operator==(const FontFamilyEntry&) const = default;
};

// A row of the chooser: the mark of the current font, the name with its
// hint, and under it a sample line (local fonts) or the preview picture
// (remote families). A press held long, or the context-menu gesture, is
// its long press. A radio button to a screen reader: one of several, the
// current one checked.
class FontFamilyRow : public QRadioButton {
    Q_OBJECT

  public:
    FontFamilyRow(const FontFamilyEntry& entry, bool current, bool last, QWidget* parent = nullptr);

    const FontFamilyEntry& entry() const { return _entry; }
    bool isCurrent() const { return _current; }
    // The name as shown now (the two local entries follow the language).
    QString shownName() const;
    // The hint beside the name; empty for "system".
    QString hint() const;
    bool hintIsAccent() const;
    // The preview picture, once it came; null until then.
    const QImage& preview() const { return _preview; }
    void setPreview(const QImage& picture);
    QSize sizeHint() const override;

  signals:
    void longPressed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The mark shows the current font; a click never toggles it.
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

  private:
    void _name();

    FontFamilyEntry _entry;
    bool _current;
    bool _last;
    QImage _preview;
    QTimer _hold;
};

// The font chooser: "system" first, then the catalogue in its order. A tap on
// an available font chooses it and closes the chooser; a remote family not
// downloaded yet is downloaded first (after a confirmation), the imported
// font is imported when it is missing, and a long press on it imports
// another in its place.
class FontFamilyDialog : public QWidget {
    Q_OBJECT

  public:
    // `onChanged` hears the chosen key.
    FontFamilyDialog(FontFamilyServices services, std::function<void(const QString&)> onChanged,
                     QWidget* parent = nullptr);
    ~FontFamilyDialog() override;
    // In its standard frame, titled "fontFamily".
    static QWidget* make(FontFamilyServices services,
                         std::function<void(const QString&)> onChanged);

    // The sample line under the local fonts.
    static QString sampleText();

    bool isLoading() const { return _loading; }
    // The current font's key: the profile's, "system" when it has none.
    const QString& currentKey() const { return _current; }
    // The entries listed, in order; empty while loading.
    const QList<FontFamilyEntry>& entries() const { return _entries; }
    QList<FontFamilyRow*> rows() const { return _rows; }
    FontFamilyRow* row(const QString& key) const;

    void tap(const FontFamilyEntry& entry);
    void longPress(const FontFamilyEntry& entry);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _loadPreview(QString key);
    QCoro::Task<void> _import();
    void _show();
    void _choose(const QString& key);
    void _download(const QString& key);

    FontFamilyServices _services;
    std::function<void(const QString&)> _onChanged;
    QString _current;
    QStackedLayout* _stack;
    QWidget* _list = nullptr;
    QNetworkAccessManager* _network;
    QList<FontFamilyEntry> _entries;
    QList<FontFamilyRow*> _rows;
    bool _loading = true;
    // Set while the dialog is torn down: previews that answer then are dropped.
    bool _closing = false;
};
