#pragma once

#include "app/widgets/fields/field_frame.h"

class EmojiPicker;
class QPushButton;

// The emoji icon of a notebook or story: the emoji in a small clickable box
// that opens the picker as a dialog of its own.
class StyledEmojiField : public FieldFrame {
    Q_OBJECT

  public:
    // U+1F4D6, the open book: the value when none is given.
    static QString defaultEmoji();

    StyledEmojiField(FormState* form, const QString& initialValue = {}, int pickerSize = 348,
                     QWidget* parent = nullptr, const QString& name = QStringLiteral("emoji"));

    QPushButton* button() const { return _button; }
    // Opens the picker; the layer's view is returned for tests and callers.
    QWidget* openPicker();

  private:
    QPushButton* _button;
    int _pickerSize;
};
