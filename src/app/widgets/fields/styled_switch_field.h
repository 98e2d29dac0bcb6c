#pragma once

#include "app/widgets/controls/animated_switch.h"
#include "app/widgets/fields/field_frame.h"

#include <functional>

// A yes/no of a form as an animated switch under a bold label.
class StyledSwitchField : public FieldFrame {
    Q_OBJECT

  public:
    struct Options {
        QString name;
        QString label;
        bool initialValue = false;
        std::function<void(bool)> onChanged;
        AnimatedSwitch::Look look;
        QMargins padding{0, 0, 0, 24};
    };

    StyledSwitchField(FormState* form, const Options& options, QWidget* parent = nullptr);

    AnimatedSwitch* control() const { return _switch; }

  private:
    AnimatedSwitch* _switch;
};
