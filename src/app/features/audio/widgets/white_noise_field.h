#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class AnimatedSwitch;
class AudioCubit;
class QLabel;
class QStackedWidget;
class StoragePermission;

// One recording of the catalogue: its icon (ready to play, or to download
// first) and its label, filled with the accent while it is the current one.
// A checkable button, so a screen reader tells the current one.
class WhiteNoiseChip : public QAbstractButton {
    Q_OBJECT

  public:
    WhiteNoiseChip(const QString& name, const QString& label, bool isAvailable,
                   QWidget* parent = nullptr);

    const QString& name() const { return _name; }
    bool isAvailable() const { return _available; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString _name;
    bool _available;
    bool _hovered = false;
};

// The white noise: an on/off switch that follows whether it plays, a note on
// the volume, and the sixteen recordings as chips. A chip of a downloaded
// recording plays it (from its start, also when it plays already); any other
// offers the download first, and so does the switch while the current
// recording is not downloaded.
class WhiteNoiseField : public QWidget {
    Q_OBJECT

  public:
    WhiteNoiseField(AudioCubit& audio, StoragePermission& permission, QWidget* parent = nullptr);

    AnimatedSwitch* toggle() const { return _toggle; }
    // The chips as last built; empty while the list is being built.
    QList<WhiteNoiseChip*> chips() const;
    // Whether the chip list is being built (the loading indicator shows).
    bool isBuilding() const { return _building; }

  signals:
    // The chip list has been built and shows.
    void chipsShown();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void _rebuild();
    QCoro::Task<void> _build(int round);
    void _tap(const QString& name, bool isAvailable);
    // The download sequence of a recording, asking `question` first.
    void _offerDownload(const QString& name, const QString& question);
    void _switchTo(bool on);
    void _translate();

    AudioCubit& _audio;
    StoragePermission& _permission;
    QLabel* _title;
    AnimatedSwitch* _toggle;
    QLabel* _help;
    QStackedWidget* _list;
    QWidget* _loading;
    QWidget* _chips = nullptr;
    bool _building = false;
    int _round = 0;
};
