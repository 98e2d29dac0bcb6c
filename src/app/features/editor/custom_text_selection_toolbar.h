#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class QTextEdit;
class QToolButton;

// One extra button of the selection toolbar.
struct CustomSelectionToolbarItem {
    enum Kind { Bold, Strike };
    QString label;
    Kind kind = Bold; // how the label is drawn and which tooltip it shows
    std::function<void()> onPressed;
};

// The selection toolbar of the editor: Cut, Copy, Paste and Select all with
// Qt's own translated labels, then the editor's buttons while text is
// selected. A child frame of the field that never takes the focus, so the
// caret and the selection stay where they are.
class CustomTextSelectionToolbar : public QFrame {
    Q_OBJECT

  public:
    CustomTextSelectionToolbar(QTextEdit* field, QList<CustomSelectionToolbarItem> items);

    // Shows the buttons that fit the field's state, above `anchorAbove` when
    // there is room, else below `anchorBelow` (field coordinates).
    void showAt(const QPoint& anchorAbove, const QPoint& anchorBelow);
    void retranslate();

    // The visible buttons' texts, in order.
    QStringList visibleLabels() const;
    QToolButton* button(const QString& objectName) const;

  private:
    QToolButton* _addButton(const QString& objectName, std::function<void()> action);
    void _refresh();
    void _place();

    QTextEdit* _field;
    QList<CustomSelectionToolbarItem> _items;
    QToolButton* _cut;
    QToolButton* _copy;
    QToolButton* _paste;
    QToolButton* _selectAll;
    QList<QToolButton*> _extra;
    QPoint _above;
    QPoint _below;
};
