#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QWidget>

class DialogLayer;
class DialogTitle;
class HoverIconButton;
class QLabel;

// One line of the shortcut sheet: the keys and what they do.
struct KeyAction {
    KeyAction(Qt::Key key, QString description, bool alt = false, bool control = false,
              bool shift = false);

    // The key with Control, Alt and Shift as asked; never Meta.
    QKeyCombination activator;
    QString description;

    // The key's own text: arrows as arrows, Delete as "⌫", letters in upper case.
    QString label() const;
    // The modifiers as the keyboard of this system names them ("Ctrl+Alt",
    // "⌘⌥"); empty without modifiers.
    QString modifiers() const;

    static QString labelOf(Qt::Key key);
    static QString modifiersOf(Qt::KeyboardModifiers modifiers);
};

// The cheat sheet of the program's keyboard shortcuts, `columns` actions a
// row. It lists a fixed set, not the bindings: a new shortcut shows here only
// once it is added to actions().
//
//     StyledDialog::show(new KeymapDialog(2));
class KeymapDialog : public QWidget {
    Q_OBJECT

  public:
    explicit KeymapDialog(int columns = 2, QWidget* parent = nullptr);

    // The actions of the sheet, in its order, with texts in the current language.
    static QList<KeyAction> actions();

    int columns() const { return _columns; }
    HoverIconButton* closeButton() const { return _close; }
    DialogTitle* heading() const { return _heading; }
    // The sheet's cells, row by row: per action its modifier, key and
    // description cell; nullptr for an empty cell.
    QList<QList<QLabel*>> cells() const { return _cells; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void _build();
    void _translate();

    int _columns;
    DialogTitle* _heading;
    HoverIconButton* _close;
    QList<QList<QLabel*>> _cells;
    QList<QLabel*> _descriptions;
};

// Opens a new sheet of two columns above every open layer; nullptr without a
// dialog host.
DialogLayer* showKeymapDialog();
