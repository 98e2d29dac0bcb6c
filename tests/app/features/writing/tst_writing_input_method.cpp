// The writing screen beside the page tree, written through an input method:
// a composition left open when another page is clicked is committed into the
// page it was typed in, and the tree's highlight goes to the page that opens.
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "workspace_fixture.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using testsupport::Workspace;

namespace {

// What the input context does when the focus leaves a field that holds a
// composition: Qt asks it to commit, and it sends the composed text to the
// field before the focus moves on.
class CommitOnFocusChange : public QObject {
  public:
    CommitOnFocusChange(QWidget* field, QString composed)
        : _field(field), _composed(std::move(composed))
    {
        field->installEventFilter(this);
    }
    bool committed() const { return _composed.isEmpty(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _field && event->type() == QEvent::FocusAboutToChange &&
            !_composed.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(std::exchange(_composed, QString()));
            QCoreApplication::sendEvent(_field, &commit);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QWidget> _field;
    QString _composed;
};

struct Screen : Workspace {
    PageTreeView* panel = nullptr;
    WritingScreen* screen = nullptr;

    Screen()
    {
        panel = new PageTreeView(tree, writing, context, host.window.get());
        panel->setGeometry(0, 0, 280, 640);
        panel->show();
        screen = new WritingScreen(writing, tree, context, {}, host.window.get());
        screen->setGeometry(280, 0, 742, 640);
        screen->show();
        settle();
    }

    QTextEdit* editor() const { return screen->editor() ? screen->editor()->editor() : nullptr; }
    void clickRow(const QString& key)
    {
        const QModelIndex index = panel->model()->indexOf(key);
        QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {},
                          panel->tree()->visualRect(index).center());
    }
};

// As a pinyin input method composes: the letters typed so far, underlined.
void compose(QWidget* field, const QString& letters)
{
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent event(letters,
                            {{QInputMethodEvent::TextFormat, 0, int(letters.size()), underline},
                             {QInputMethodEvent::Cursor, int(letters.size()), 1, {}}});
    QCoreApplication::sendEvent(field, &event);
}

} // namespace

class TestWritingInputMethod : public QObject {
    Q_OBJECT

  private slots:
    void theTreeShowsThePageThatOpens_data();
    void theTreeShowsThePageThatOpens();
};

void TestWritingInputMethod::theTreeShowsThePageThatOpens_data()
{
    QTest::addColumn<QString>("field"); // "text" or "title"
    QTest::addColumn<bool>("composing");
    QTest::newRow("a composition in the text") << "text" << true;
    QTest::newRow("a composition in the title") << "title" << true;
    QTest::newRow("typing the store does not hold yet") << "text" << false;
}

void TestWritingInputMethod::theTreeShowsThePageThatOpens()
{
    QFETCH(QString, field);
    QFETCH(bool, composing);
    Screen s;
    QVERIFY(s.open("A"));
    QCOMPARE(s.panel->model()->selectedKey(), u"A"_qs);
    // The typing waits for whatever leaves the page to store it.
    s.writing.pendingSave().setWaits(3'600'000, 3'600'000);
    QWidget* typedIn =
        field == u"title" ? static_cast<QWidget*>(s.screen->titleField()) : s.editor();
    typedIn->setFocus();
    QTest::keyClicks(typedIn, u" a0041"_qs);
    std::optional<CommitOnFocusChange> input;
    if (composing) {
        compose(typedIn, u"xiezuo"_qs);
        input.emplace(typedIn, u"写作"_qs);
    }

    s.clickRow("B");
    QVERIFY(s.settle());
    QCOMPARE(s.writing.state().currentPage.id, u"B"_qs);
    QCOMPARE(s.editor()->toPlainText(), u"b0"_qs);
    if (composing)
        QVERIFY(input->committed());
    // The highlight is on the page that shows, in the tree and for a screen reader.
    QCOMPARE(s.panel->model()->selectedKey(), u"B"_qs);
    QCOMPARE(s.panel->treeController().selectedKey, u"B"_qs);
    const QModelIndex row = s.panel->model()->indexOf(u"B"_qs);
    QVERIFY(row.data(PageTreeModel::SelectedRole).toBool());
    QVERIFY(!s.panel->model()->indexOf(u"A"_qs).data(PageTreeModel::SelectedRole).toBool());
    QVERIFY(s.panel->tree()->selectionModel()->isSelected(row));
    // Every letter stays in the page it was typed in, the commit with them;
    // a new title renames the old page's row.
    const QString typed = composing ? u" a0041写作"_qs : u" a0041"_qs;
    if (field == u"title") {
        QCOMPARE(s.f.page("A")->title, u"A"_qs + typed);
        QCOMPARE(s.f.page("A")->content, u"a0"_qs);
        QCOMPARE(s.panel->model()->indexOf(u"A"_qs).data(Qt::DisplayRole).toString(),
                 u"A"_qs + typed);
    } else {
        QCOMPARE(s.f.page("A")->content, u"a0"_qs + typed);
    }
    QCOMPARE(s.f.page("B")->content, u"b0"_qs);
    QCOMPARE(s.f.page("B")->title, u"B"_qs);
}

QTEST_MAIN(TestWritingInputMethod)
#include "tst_writing_input_method.moc"
