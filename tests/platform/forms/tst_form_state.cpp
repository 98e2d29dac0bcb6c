/*
 * Checks how form fields and the form they register with share values and errors. Each test builds
 * its own form or field on the stack, so no state passes between tests. Fields hold the live value
 * and the error text; the form reads them by name, runs their validators together and hands out
 * values only as they stood at a save.
 */
#include "platform/forms/form_field_state.h"
#include "platform/forms/form_state.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// An empty result means the value passed. The text is trimmed first, so the single blank in the
// "both empty" row counts as missing.
QString required(const QVariant& v)
{
    return v.toString().trimmed().isEmpty() ? QStringLiteral("required") : QString();
}

} // namespace

class TestFormState : public QObject {
    Q_OBJECT

  private slots:
    void validateReportsEveryFieldsError_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("both fine") << "Story"
                                   << "Ann" << true << QStringList{"", ""};
        QTest::newRow("first empty") << ""
                                     << "Ann" << false << QStringList{"required", ""};
        QTest::newRow("both empty") << " "
                                    << "" << false << QStringList{"required", "required"};
    }
    void validateReportsEveryFieldsError()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(QStringList, errors);
        FormState form;
        FormFieldState titleField("title", title);
        FormFieldState nameField("name", name);
        titleField.setValidator(required);
        nameField.setValidator(required);
        form.registerField(&titleField);
        form.registerField(&nameField);
        QCOMPARE(form.validate(), valid);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{titleField.error(), nameField.error()}), errors);
    }

    void valuesAreThoseOfTheLastSave()
    {
        FormState form;
        FormFieldState title("title", QStringLiteral("first"));
        form.registerField(&title);
        // Registering alone publishes nothing: until the first save even a known name gives an
        // invalid variant, as an unknown one does.
        QVERIFY(!form.value("title").isValid());
        form.save();
        title.setValue(QStringLiteral("typed after the save"));
        QCOMPARE(form.value("title").toString(), QStringLiteral("first"));
        form.save();
        QCOMPARE(form.value("title").toString(), QStringLiteral("typed after the save"));
        QVERIFY(!form.value("unknown").isValid());
    }

    void aFieldOfTheSameNameTakesThePlaceOfTheOld()
    {
        FormState form;
        FormFieldState older("emoji", QStringLiteral("a"));
        FormFieldState newer("emoji", QStringLiteral("b"));
        form.registerField(&older);
        form.registerField(&newer);
        QCOMPARE(form.fieldNames(), QStringList{"emoji"});
        form.save();
        QCOMPARE(form.value("emoji").toString(), QStringLiteral("b"));
    }

    void aDestroyedFieldLeavesTheForm()
    {
        FormState form;
        auto* field = new FormFieldState("gone", 1);
        form.registerField(field);
        // The form must drop its pointer here, or validate() below would reach a deleted field.
        // With no fields left, validation passes.
        delete field;
        QVERIFY(form.fieldNames().isEmpty());
        QVERIFY(form.validate());
    }

    void selfValidatingFieldChecksEachChange()
    {
        FormFieldState field("size", 0);
        field.setValidator([](const QVariant& v) { return v.toInt() > 2 ? "too large" : ""; });
        field.setValidatesOnChange(true);
        QSignalSpy changed(&field, &FormFieldState::valueChanged);
        field.setValue(3);
        QCOMPARE(field.error(), QStringLiteral("too large"));
        // Setting an equal value again emits nothing, so the count stays at 1.
        field.setValue(3);
        QCOMPARE(changed.count(), 1);
        field.setValue(1);
        QVERIFY(!field.hasError());
        // Goes back to the 0 given at construction, not to the earlier 3.
        field.reset();
        QCOMPARE(field.value().toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFormState)
#include "tst_form_state.moc"
