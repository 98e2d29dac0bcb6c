/*
 * Works the form fields with the mouse and keyboard and checks the value each hands to its form. A
 * click changes the control, a callback may report it, and FormState::save() gathers the values,
 * which value() then returns by field name; the tests therefore save before they read. Most fields
 * stand in a bare FieldBox, while the emoji field needs a HostWindow because its picker opens as a
 * dialog layer. The last tests check the emoji catalogue, its parser and the list of recent emojis
 * without a window.
 */
#include "host_window.h"

#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/dialog/form_dialog.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/fields/emoji_catalogue.h"
#include "app/widgets/fields/emoji_picker.h"
#include "app/widgets/fields/styled_checkbox_field.h"
#include "app/widgets/fields/styled_color_field.h"
#include "app/widgets/fields/styled_emoji_field.h"
#include "app/widgets/fields/styled_password_field.h"
#include "app/widgets/fields/styled_switch_field.h"
#include "app/widgets/fields/styled_text_field.h"
#include "app/widgets/fields/styled_toggle_field.h"
#include "platform/forms/form_state.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A column of fields standing alone in a shown window.
struct FieldBox {
    FieldBox()
    {
        box.resize(400, 300);
        layout = new QVBoxLayout(&box);
    }
    template <typename F> F* add(F* field)
    {
        // The layout is installed on box, so this makes the field a child of box, which then
        // deletes it; callers keep a plain pointer for the length of the test.
        layout->addWidget(field);
        // Shown after the field is in, and waited for, so that the layout has given the field its
        // real size before a test clicks at a position in it.
        box.show();
        if (!QTest::qWaitForWindowExposed(&box))
            qFatal("the test window was never exposed");
        return field;
    }
    QWidget box;
    QVBoxLayout* layout;
    FormState form;
};

} // namespace

class TestFormFields : public QObject {
    Q_OBJECT

  private slots:
    // FieldBox loads no texts, unlike HostWindow, so the English ones are loaded once before the
    // first test.
    void initTestCase() { UxLocalizations::load(UxLocale{"en", {}, "US"}); }

    void toggleIsAsWideAsItsOptionsAndReportsAChoiceOnce()
    {
        FieldBox b;
        QList<int> reported;
        auto* field = b.add(
            new StyledToggleField(&b.form, {.name = "fontSize",
                                            .label = "Font size",
                                            .options = {"Small", "Medium", "Large"},
                                            .initialIndex = 0,
                                            .onChanged = [&](int index) { reported << index; },
                                            .itemWidth = 60,
                                            .itemHeight = 32}));
        SegmentedToggle* toggle = field->control();
        // Three options of 60 pixels each make 180.
        QCOMPARE(toggle->width(), 180);
        QCOMPARE(toggle->height(), 32);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->optionCentre(2));
        // The option is already chosen, so this click must not be reported: the list holds a
        // single 2.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->optionCentre(2));
        QCOMPARE(reported, QList<int>{2});
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(toggle);
        // A screen reader gets the field's label as the name and the chosen option's text as the
        // value, while the form below is given the option's index.
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Font size"));
        QCOMPARE(reader->text(QAccessible::Value), QStringLiteral("Large"));
        b.form.save();
        QCOMPARE(b.form.value("fontSize").toInt(), 2);
    }

    void switchStartsOffAndFlipsOnAClick()
    {
        FieldBox b;
        QList<bool> reported;
        auto* field = b.add(new StyledSwitchField(
            &b.form,
            {.name = "autoIndent",
             .label = "Auto indent",
             .onChanged = [&](bool on) { reported << on; },
             .look = {.width = 60, .height = 24, .activeText = "On", .inactiveText = "Off"}}));
        QVERIFY(!field->control()->isOn());
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(field->control());
        QCOMPARE(reader->role(), QAccessible::CheckBox);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Auto indent"));
        QVERIFY(!reader->state().checked);
        // Saved before any click: an untouched switch must give false and not an empty value.
        b.form.save();
        QCOMPARE(b.form.value("autoIndent"), QVariant(false));
        QTest::mouseClick(field->control(), Qt::LeftButton);
        QCOMPARE(reported, QList<bool>{true});
        // The interface fetched before the click is asked again, so it has to read the switch's
        // present state and not a copy.
        QVERIFY(reader->state().checked);
        b.form.save();
        QCOMPARE(b.form.value("autoIndent"), QVariant(true));
    }

    void checkboxHoldsItsValue()
    {
        FieldBox b;
        auto* field =
            b.add(new StyledCheckboxField(&b.form, "rememberPassword", "Remember password", true));
        // A QCheckBox answers to clicks on its box and text, not on the empty space a wide layout
        // leaves beside them, so the click goes near the left edge. The field starts checked, by
        // the last argument, and one click makes it false.
        QTest::mouseClick(field->checkBox(), Qt::LeftButton, {},
                          QPoint(8, field->checkBox()->height() / 2));
        b.form.save();
        QCOMPARE(b.form.value("rememberPassword"), QVariant(false));
    }

    void textFieldLabelPlacement_data()
    {
        QTest::addColumn<StyledTextField::LabelPlacement>("placement");
        QTest::addColumn<bool>("above");
        QTest::newRow("not given: always above") << StyledTextField::LabelPlacement::always << true;
        QTest::newRow("never: inside as placeholder")
            << StyledTextField::LabelPlacement::never << false;
    }
    void textFieldLabelPlacement()
    {
        QFETCH(StyledTextField::LabelPlacement, placement);
        QFETCH(bool, above);
        FieldBox b;
        auto* field = b.add(new StyledTextField(
            &b.form, {.name = "username", .label = "User name", .labelPlacement = placement}));
        QLabel* label = field->labelWidget();
        // With the label inside there is no label widget at all, so the pointer is null and may be
        // used in the first branch alone.
        QCOMPARE(label != nullptr, above);
        if (above) {
            QCOMPARE(label->text(), QStringLiteral("User name"));
            // The input may sit inside another widget, where its own geometry would be relative to
            // that; mapTo gives its top in the field's coordinates.
            QVERIFY(label->geometry().bottom() < field->input()->mapTo(field, QPoint()).y());
            QVERIFY(label->font().bold() || label->property("role") == "fieldLabel");
        } else {
            QCOMPARE(field->input()->placeholderText(), QStringLiteral("User name"));
        }
    }

    void eyeButtonShowsAndHidesThePassword()
    {
        FieldBox b;
        // No name is given, and the value is still found under "password" at the end, so that is
        // the field's default name.
        auto* field =
            b.add(new StyledPasswordField(&b.form, {.label = "Password", .outlined = true}));
        QTest::keyClicks(field->input(), "s3cret");
        HoverIconButton* eye = field->eyeButton();
        QCOMPARE(field->input()->echoMode(), QLineEdit::Password);
        // The tip names what the next click will do, not the present state: hidden text offers to
        // show it.
        QCOMPARE(eye->toolTip(), UxLocalizations().showPassword());

        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field->input()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), UxLocalizations().hidePassword());

        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field->input()->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->toolTip(), UxLocalizations().showPassword());
        // The echo mode changes how the text is drawn, not the text, so two switches leave it
        // whole.
        QCOMPARE(field->input()->text(), QStringLiteral("s3cret"));
        b.form.save();
        QCOMPARE(b.form.value("password").toString(), QStringLiteral("s3cret"));
    }

    void colorFieldNeverClears_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("value");
        QTest::newRow("the chosen one again") << "mint"
                                              << "mint";
        QTest::newRow("another") << "lavander"
                                 << "lavander";
    }
    void colorFieldNeverClears()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, value);
        FieldBox b;
        // The field starts at "mint", so the first row clicks the chip that is already chosen,
        // which an ordinary checkable button would switch off.
        auto* field = b.add(new StyledColorField(&b.form, "mint"));
        QCOMPARE(field->chips().size(), 9);
        auto* chip = field->findChild<ColorChip*>("colorChip_" + clicked);
        QTest::mouseClick(chip, Qt::LeftButton);
        b.form.save();
        QCOMPARE(b.form.value("style").toString(), value);
        int checked = 0;
        for (ColorChip* c : field->chips())
            checked += c->isChecked();
        // Of the nine chips exactly one stays checked, and the next line makes sure that it is the
        // clicked one.
        QCOMPARE(checked, 1);
        QVERIFY(chip->isChecked());
    }

    void emojiFieldDefaultsPicksAndClosesOnlyThePicker()
    {
        // The recents are shared by the whole process, so they are emptied first; otherwise the
        // picker could open without its empty notice.
        RecentEmojis::instance().clear();
        HostWindow w;
        FormState form;
        auto* emojiField = new StyledEmojiField(&form);
        StyledDialog::show(new FormDialog("Notebook", emojiField, 300, {}));
        // Saved before anything is picked, which gives the field's default emoji.
        form.save();
        QCOMPARE(form.value("emoji").toString(), QStringLiteral("\U0001F4D6"));
        QCOMPARE(emojiField->button()->text(), QStringLiteral("\U0001F4D6"));

        QTest::mouseClick(emojiField->button(), Qt::LeftButton);
        // The picker opens as a second layer above the form dialog, so it is looked for in the
        // back of the list.
        QCOMPARE(w.openLayers(), 2);
        auto* picker = w.host->layers().back()->findChild<EmojiPicker*>();
        QVERIFY(picker);
        QCOMPARE(picker->currentTab(), 0);
        QVERIFY(picker->emptyRecents()->isVisible());
        QCOMPARE(picker->emptyRecents()->text(), UxLocalizations().noRecentIcons());
        QCOMPARE(w.host->layers().back()->view()->size(), QSize(348, 348));

        picker->setCurrentTab(1);
        QListWidget* grid = picker->grid(1);
        // Taken as a copy before the click, because the click closes the layer that holds the
        // grid.
        const QString chosen = grid->item(3)->text();
        // Item views receive the mouse on their viewport, and visualItemRect is measured in the
        // same coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(3)).center());
        // Picking closes the picker's layer alone; the form dialog beneath must still be there to
        // take the value.
        QCOMPARE(w.openLayers(), 1);
        QVERIFY(w.host->layers().front()->view()->inherits("FormDialog"));
        form.save();
        QCOMPARE(form.value("emoji").toString(), chosen);

        // Closed without a choice, the value stays; the recents hold the choice.
        QTest::mouseClick(emojiField->button(), Qt::LeftButton);
        // Each opening has a layer of its own, so the picker is looked up again and the old
        // pointer is not used. Tab 0 holds the recents, newest first.
        picker = w.host->layers().back()->findChild<EmojiPicker*>();
        QVERIFY(!picker->emptyRecents()->isVisible());
        QCOMPARE(picker->grid(0)->item(0)->text(), chosen);
        // Goes to the picker, the top layer, and leaves the form dialog open with the earlier
        // choice.
        w.pressKey(Qt::Key_Escape);
        QCOMPARE(w.openLayers(), 1);
        form.save();
        QCOMPARE(form.value("emoji").toString(), chosen);
    }

    void emojiCatalogueFromUnicodeData()
    {
        const auto& groups = EmojiCatalogue::instance().groups();
        QVERIFY(groups.size() >= 8);
        QCOMPARE(groups.front().name, QStringLiteral("Smileys & Emotion"));
        QCOMPARE(groups.front().emojis.front(), QStringLiteral("\U0001F600"));
        // In Unicode's data the "Component" group holds parts such as skin tones, which are not
        // emojis to pick by themselves.
        for (const auto& group : groups)
            QVERIFY(group.name != QLatin1String("Component"));
    }

    void emojiCatalogueParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("emojis");
        // Emojis belong to the group line above them, so each sample starts with one; this also
        // gives the single group checked below.
        const QString head = "# group: People\n# subgroup: hand\n";
        QTest::newRow("fully qualified kept")
            << head + "1F44B ; fully-qualified # 👋 E0.6 waving hand\n"
            << QStringList{"👋"};
        // Of the three lines the first fails by its status and the second by its skin tone, 1F3FB,
        // although it is fully qualified. Only the thumbs up is left.
        QTest::newRow("unqualified and skin tones left out")
            << head + "263A ; unqualified # ☺ E0.6 smiling face\n"
                      "1F44B 1F3FB ; fully-qualified # 👋🏻 E1.0 waving hand: light skin tone\n"
                      "1F44D ; fully-qualified # 👍 E0.6 thumbs up\n"
            << QStringList{"👍"};
        // Five code points make one emoji. The two above FFFF take a surrogate pair each, so the
        // string is 2 + 1 + 1 + 2 + 1 = 7 QChars long. The text after # is "x", which shows that
        // the emoji is built from the code points.
        QTest::newRow("sequence") << head + "1F441 FE0F 200D 1F5E8 FE0F ; fully-qualified # x\n"
                                  << QStringList{"\U0001F441\uFE0F\u200D\U0001F5E8\uFE0F"};
    }
    void emojiCatalogueParse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, emojis);
        const EmojiCatalogue catalogue = EmojiCatalogue::parse(text);
        QCOMPARE(catalogue.groups().size(), 1);
        QCOMPARE(catalogue.groups().front().emojis, emojis);
    }

    void recentEmojisKeepTheNewest()
    {
        RecentEmojis recent;
        // Adds two more than the limit, so the two oldest, "0" and "1", fall out.
        for (int i = 0; i < RecentEmojis::limit + 2; ++i)
            recent.add(QString::number(i));
        // Adding an entry that is already held moves it to the front and does not list it twice,
        // so the size stays at the limit.
        recent.add("5");
        QCOMPARE(recent.list().size(), RecentEmojis::limit);
        QCOMPARE(recent.list().front(), QStringLiteral("5"));
        QCOMPARE(recent.list().count("5"), 1);
        QVERIFY(!recent.list().contains("0"));
    }
};

QTEST_MAIN(TestFormFields)
#include "tst_form_fields.moc"
