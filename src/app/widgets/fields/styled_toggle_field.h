#pragma once

#include "app/widgets/controls/segmented_toggle.h"
#include "app/widgets/fields/field_frame.h"

#include <functional>

// The index of one of a few options, as a segmented selector under a bold label.
class StyledToggleField : public FieldFrame {
    Q_OBJECT

  public:
    struct Options {
        QString name;
        QString label;
        QStringList options;
        int initialIndex = 0;
        std::function<void(int)> onChanged;
        int itemWidth = 60;
        int itemHeight = 32;
        QMargins padding{0, 0, 0, 24};
    };

    StyledToggleField(FormState* form, const Options& options, QWidget* parent = nullptr);

    SegmentedToggle* control() const { return _toggle; }

  private:
    SegmentedToggle* _toggle;
};
