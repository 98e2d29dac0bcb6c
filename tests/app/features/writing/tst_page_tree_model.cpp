/*
 * Hands pairs of trees to the page tree model and checks that the row signals it sends turn the
 * first into the second. parse() makes nodes from a short text, setTree() passes them to the
 * model, and render() reads rows and roles back into the same text form. One test compares signals
 * and result for many edits, one keeps persistent indexes across edits, and one moves only the
 * selection.
 */
#include "app/features/writing/page_tree_model.h"
#include "support/tree_text.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

using Node = PageTreeValue::Node;

// The text gives keys, labels and marks but no page data. The callback copies the key into the
// data id, so a node written "K1" carries that name in both places.
PageTreeNodes parse(const QString& text)
{
    return testsupport::parseTree<PageTreeNode>(text,
                                                [](Node& node, int) { node.data.id = node.key; });
}

// What the model shows, in the same form as the trees of the table.
QString render(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // Goes through the public model interface alone, as a view would, and calls itself for rows
    // with children. An invalid parent stands for the top level.
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString key = index.data(PageTreeModel::KeyRole).toString();
        const QString label = index.data().toString();
        QString part = key;
        if (label != key)
            part += u'=' + label;
        if (index.data(PageTreeModel::ExpandedRole).toBool())
            part += u'+';
        // "^" marks a row that offers an expander while it has no rows below it. For rows with
        // children the brackets already say so, which keeps the text equal to the one parsed.
        if (model.rowCount(index) == 0 && index.data(PageTreeModel::HasExpanderRole).toBool())
            part += u'^';
        if (model.rowCount(index) > 0)
            part += u'(' + render(model, index) + u')';
        parts << part;
    }
    return parts.join(u' ');
}

} // namespace

// Each new tree reaches the model as the few row changes it makes, never
// as a reset, with the model's invariants checked throughout.
class TestPageTreeModel : public QObject {
    Q_OBJECT
  private slots:
    // The expected text lists the signals in order: "changed" with a key, or "inserted" and
    // "removed" with the parent's key and the first and last row. At the top level the key is
    // empty, as in "inserted :2-2".
    void updatesInPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");

        const QString tree = "s1(A B P(K1 K2)) s2(C)";
        QTest::newRow("same tree") << tree << tree << "";
        QTest::newRow("rename a page") << tree << "s1(A=Alpha B P(K1 K2)) s2(C)"
                                       << "changed A";
        QTest::newRow("rename a sub-page") << tree << "s1(A B P(K1 K2=Two)) s2(C)"
                                           << "changed K2";
        QTest::newRow("open a story") << tree << "s1+(A B P(K1 K2)) s2(C)"
                                      << "changed s1";
        QTest::newRow("append a page") << tree << "s1(A B P(K1 K2) N) s2(C)"
                                       << "inserted s1:3-3";
        // A gains its first child and with it an expander, so the insertion is followed by a
        // change of A itself. Removing the last child below works the same way in reverse.
        QTest::newRow("first sub-page of a page") << tree << "s1(A(N) B P(K1 K2)) s2(C)"
                                                  << "inserted A:0-0 changed A";
        QTest::newRow("remove a page with its sub-pages") << tree << "s1(A B) s2(C)"
                                                          << "removed s1:2-2";
        QTest::newRow("remove the last sub-page") << "s1(A(N))"
                                                  << "s1(A)"
                                                  << "removed A:0-0 changed A";
        QTest::newRow("append a story") << tree << tree + " s3"
                                        << "inserted :2-2";
        // From "A B P", B leaves row 1, which gives "A P". X then goes in at row 0, giving "X A
        // P", and Y and Z arrive together as rows 3 to 4. Each range counts rows as they stand
        // after the step before it.
        QTest::newRow("insert and remove among siblings")
            << tree << "s1(X A P(K1 K2) Y Z) s2(C)"
            << "removed s1:1-1 inserted s1:0-0 inserted s1:3-4";
        // A new order of kept rows is sent as a removal and an insertion of the whole run, not as
        // a move.
        QTest::newRow("reorder") << "s1(A B C)"
                                 << "s1(C A B)"
                                 << "removed s1:0-2 inserted s1:0-2";
        QTest::newRow("another notebook") << tree << "n1(D)"
                                          << "removed :0-1 inserted :0-0";
        QTest::newRow("from empty") << "" << tree << "inserted :0-1";
        QTest::newRow("parent flag") << tree << "s1(A B P(K1 K2)) s2(C^)"
                                     << "changed C";
    }
    void updatesInPlace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);

        PageTreeModel model;
        // Attached before the first tree is set, so the first fill is checked as well. In this
        // mode a broken model rule is reported as a test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTree(PageTreeValue{parse(before), {}});
        QCOMPARE(render(model), before);

        // The log and its connections come after the first setTree(), so it holds only the signals
        // of the second.
        QStringList log;
        const auto keyOf = [&](const QModelIndex& index) {
            return index.data(PageTreeModel::KeyRole).toString();
        };
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex& to) {
                    // Each change signal must cover a single row, as the log keeps just one key.
                    // On failure QCOMPARE leaves only this lambda, but the test is still marked as
                    // failed.
                    QCOMPARE(from, to);
                    log << "changed " + keyOf(from);
                });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex& parent, int first, int last) {
                    log << QString("inserted %1:%2-%3").arg(keyOf(parent)).arg(first).arg(last);
                });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex& parent, int first, int last) {
                    log << QString("removed %1:%2-%3").arg(keyOf(parent)).arg(first).arg(last);
                });
        // Resets and layout changes are logged too, though no row expects one. Either would lead
        // to a text that does not match.
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { log << "reset"; });
        connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { log << "layout"; });

        model.setTree(PageTreeValue{parse(after), {}});
        QCOMPARE(render(model), after);
        QCOMPARE(log.join(u' '), expected);
    }

    // A view's persistent indexes (its current row, its open rows) follow
    // their rows through edits around them.
    void persistentIndexesFollowTheirRows()
    {
        PageTreeModel model;
        model.setTree(PageTreeValue{parse("s1(A B P(K1 K2)) s2(C)"), {}});
        // K2 is row 1 below P at this point, and C sits below s2, which is row 1 at the top level.
        const QPersistentModelIndex k2 = model.indexOf("K2");
        const QPersistentModelIndex c = model.indexOf("C");
        // K0 goes in ahead of K1 and pushes K2 to row 2. The new story s0 likewise pushes s2 to
        // row 2, which is the parent row checked for C.
        model.setTree(PageTreeValue{parse("s0 s1(N B=Bee P(K0 K1 K2)) s2(C)"), {}});
        QVERIFY(k2.isValid() && c.isValid());
        QCOMPARE(k2.data(PageTreeModel::KeyRole).toString(), QString("K2"));
        QCOMPARE(k2.row(), 2);
        QCOMPARE(c.parent().row(), 2);
        // K2 is dropped from P, and C disappears together with its story s2. Both indexes must
        // turn invalid rather than point at a neighbour.
        model.setTree(PageTreeValue{parse("s0 s1(N B=Bee P(K0 K1))"), {}});
        QVERIFY(!k2.isValid() && !c.isValid());
    }

    void selectionChangesTwoRows()
    {
        PageTreeModel model;
        // The same nodes are used in each call, so the selected id is the only difference the
        // model can find.
        const PageTreeNodes nodes = parse("s1(A B P(K1 K2))");
        model.setTree(PageTreeValue{nodes, "A"});
        QStringList changed;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                    // The signal names the selection role alone, so a view can tell that the title
                    // and the other data are unchanged.
                    QCOMPARE(roles, QList<int>{PageTreeModel::SelectedRole});
                    changed << from.data(PageTreeModel::KeyRole).toString();
                });
        model.setTree(PageTreeValue{nodes, "K2"});
        // The row that loses the selection reports first, then the one that gains it.
        QCOMPARE(changed, (QStringList{"A", "K2"}));
        QVERIFY(model.indexOf("K2").data(PageTreeModel::SelectedRole).toBool());
        QVERIFY(!model.indexOf("A").data(PageTreeModel::SelectedRole).toBool());
        // No row has this key, so K2 reports the loss of the selection and no other row reports a
        // gain. That adds one entry to the list, not two.
        model.setTree(PageTreeValue{nodes, "gone"});
        QCOMPARE(changed, (QStringList{"A", "K2", "K2"}));
    }
};

// The model and its indexes are tested without a view, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestPageTreeModel)
#include "tst_page_tree_model.moc"
