/*
 * Tells Qt's accessibility layer what the self-painted widgets are. Once installed, the factory is
 * asked for an interface by class name: it answers with one of three subclasses where state, value
 * or actions must be read from the control, and with a plain QAccessibleWidget where a role is
 * enough. The interfaces keep no copy of a control's state; they read it from the widget at each
 * query.
 */
#include "app/widgets/painting/kit_accessibility.h"

#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/controls/animated_switch.h"
#include "app/widgets/controls/segmented_toggle.h"

#include <QAccessibleWidget>

namespace {

class SwitchAccessible : public QAccessibleWidget {
  public:
    explicit SwitchAccessible(AnimatedSwitch* control)
        : QAccessibleWidget(control, QAccessible::CheckBox)
    {
        // Objects connected to this signal are then reported as controlled by the switch.
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // The cast relies on the constructor, which accepts nothing but an AnimatedSwitch.
        s.checked = static_cast<AnimatedSwitch*>(widget())->isOn();
        return s;
    }
};

// Presents the selector as a combo box: one current value out of several options.
class ToggleAccessible : public QAccessibleWidget {
  public:
    explicit ToggleAccessible(SegmentedToggle* control)
        : QAccessibleWidget(control, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        auto* toggle = static_cast<SegmentedToggle*>(widget());
        // The value is the chosen option's text, not its index; value() gives an empty string for
        // an index out of range. Other kinds of text come from the base class.
        if (t == QAccessible::Value)
            return toggle->options().value(toggle->index());
        return QAccessibleWidget::text(t);
    }
};

// The large action button paints itself: a push button with a press action,
// busy while its work runs.
class ElevatedButtonAccessible : public QAccessibleWidget {
  public:
    explicit ElevatedButtonAccessible(LoadingElevatedButton* control)
        : QAccessibleWidget(control, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = button()->isLoading();
        return s;
    }
    QStringList actionNames() const override
    {
        // Press comes first, ahead of the actions that the base class offers.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            // A press on a disabled button is dropped here and not handed on to the base class.
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    LoadingElevatedButton* button() const { return static_cast<LoadingElevatedButton*>(widget()); }
};

// The names are compared as text, so renaming one of these classes means changing its string here
// too. The static casts rest on that match.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("AnimatedSwitch"))
        return new SwitchAccessible(static_cast<AnimatedSwitch*>(object));
    if (className == QLatin1String("SegmentedToggle"))
        return new ToggleAccessible(static_cast<SegmentedToggle*>(object));
    if (className == QLatin1String("LoadingElevatedButton"))
        return new ElevatedButtonAccessible(static_cast<LoadingElevatedButton*>(object));
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("DialogLayer"))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    if (className == QLatin1String("StyledToast"))
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    if (className == QLatin1String("StyledLoading"))
        return new QAccessibleWidget(widget, QAccessible::ProgressBar);
    // A screen reader moves from heading to heading: a dialog's title is one.
    if (className == QLatin1String("DialogTitle"))
        return new QAccessibleWidget(widget, QAccessible::Heading);
    if (className == QLatin1String("WordCountText") || className == QLatin1String("StyledTooltip"))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    // Null means that this factory does not know the class, which leaves it to Qt's other
    // factories.
    return nullptr;
}

} // namespace

void KitAccessibility::install()
{
    // The static's initialiser runs at the first call only, so later calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}
