#pragma once

#include "app/features/font/widgets/font_family_services.h"
#include "app/widgets/fields/field_frame.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;

// The editor's font family in the settings form: the name of the current
// font, drawn in it, and a "change" button that opens the font chooser. A
// font chosen there becomes the field's value and the profile's desktop
// setting (stored, sent to the account), the open page is refreshed so that
// the editor takes it, and "updateSuccess" shows.
class StyledFontFamilyField : public FieldFrame {
    Q_OBJECT

  public:
    struct Options {
        // The form name; the settings form uses "fontFamily".
        QString name = QStringLiteral("fontFamily");
        // The font key shown at first: the profile's font family.
        QString value = QStringLiteral("system");
    };

    // Everything it needs comes in here; `form` may be null (the field then
    // only stores and shows). In the program:
    //
    //     new StyledFontFamilyField(form, {.name = "fontFamily", .value = setting.fontFamily},
    //                               FontFamilyServices::fromLocator(), parent);
    StyledFontFamilyField(FormState* form, const Options& options, FontFamilyServices services,
                          QWidget* parent = nullptr);

    // The text shown for a font key: "systemFont", "customFont", the
    // catalogue's name, and "systemFont" for a key the catalogue does not
    // hold (the editor falls back to the system's font for it too).
    static QString displayName(const QString& key);

    QString value() const;
    QLabel* nameLabel() const { return _name; }
    QPushButton* changeButton() const { return _change; }

    // Opens the chooser over everything.
    void openChooser();
    // What a key reported by the chooser does. The profile is read first:
    // the stored one is the one changed, not an older copy.
    QCoro::Task<void> choose(QString key);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void _render();

    FontFamilyServices _services;
    QLabel* _name;
    QPushButton* _change;
};
