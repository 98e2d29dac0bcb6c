/*
 * Checks a tree value's edits and its key lookup by writing trees as short text. parse turns the
 * text into nodes, an operation runs on them, and render turns the result back into text, so a
 * whole tree is compared as one string. In that text, brackets hold children, "=" gives a label
 * that differs from the key, and "+" marks an expanded node. The table-driven tests take their
 * rows from the matching _data method, and the last test chains two edits to look for leaks
 * through shared lists.
 */
#include "platform/tree/tree_value.h"
#include "support/tree_text.h"

#include <QTest>

namespace {

using Tree = TreeValue<int>;
using Node = Tree::Node;
using Nodes = Tree::Nodes;

// Each node's data is its depth.
Nodes parse(const QString& text)
{
    // Storing the depth gives each node a payload that find() can check: in "s1(p1(c1))" s1 gets
    // 0, p1 gets 1 and c1 gets 2.
    return testsupport::parseTree<int>(text, [](Node& node, int depth) { node.data = depth; });
}

QString render(const Nodes& nodes)
{
    return testsupport::renderTree(nodes);
}

// Covers roots with and without children and three levels of depth. Most rows spell out their
// expected text from it, so changing it means changing them too.
const QString sample = QStringLiteral("s1(p1(c1 c2) g1(c3)) s2(p2) s3");

} // namespace

// The value operations that the page tree's views and actions compute their
// edits with: each returns a new list, leaves the value it ran on as it was,
// and reaches a node at any depth.
class TestTreeValue : public QObject {
    Q_OBJECT
  private slots:
    void operations_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The new node replaces the old one whole, children included: it has none, so p2
        // disappears along with the old s2.
        QTest::newRow("replace a top-level node") << sample << "replace"
                                                  << "s2"
                                                  << "s1(p1(c1 c2) g1(c3)) s2=new s3";
        QTest::newRow("replace a deep node") << sample << "replace"
                                             << "c3"
                                             << "s1(p1(c1 c2) g1(c3=new)) s2(p2) s3";
        // A key that matches nothing gives back an equal tree, so the expected text is the input
        // itself.
        QTest::newRow("replace a missing key") << sample << "replace"
                                               << "zz" << sample;

        QTest::newRow("append under a story") << sample << "append"
                                              << "s3"
                                              << "s1(p1(c1 c2) g1(c3)) s2(p2) s3(n)";
        QTest::newRow("append as the last sub-page") << sample << "append"
                                                     << "p1"
                                                     << "s1(p1(c1 c2 n) g1(c3)) s2(p2) s3";
        QTest::newRow("append under a sub-page") << sample << "append"
                                                 << "c2"
                                                 << "s1(p1(c1 c2(n)) g1(c3)) s2(p2) s3";
        QTest::newRow("append under a missing key") << sample << "append"
                                                    << "zz" << sample;

        QTest::newRow("remove a story with its subtree") << sample << "remove"
                                                         << "s1"
                                                         << "s2(p2) s3";
        QTest::newRow("remove a page with its sub-pages") << sample << "remove"
                                                          << "p1"
                                                          << "s1(g1(c3)) s2(p2) s3";
        QTest::newRow("remove a sub-page") << sample << "remove"
                                           << "c1"
                                           << "s1(p1(c2) g1(c3)) s2(p2) s3";
        QTest::newRow("remove a missing key") << sample << "remove"
                                              << "zz" << sample;

        // The target and every ancestor open, here s1, p1 and c2, while the siblings c1 and g1
        // stay closed.
        QTest::newRow("expand to a sub-page") << sample << "expand"
                                              << "c2"
                                              << "s1+(p1+(c1 c2+) g1(c3)) s2(p2) s3";
        QTest::newRow("expand to a story") << sample << "expand"
                                           << "s2"
                                           << "s1(p1(c1 c2) g1(c3)) s2+(p2) s3";
        // Expanding only adds open marks: s1 is not on the path to p2 and still keeps its "+".
        QTest::newRow("expand keeps other open nodes") << "s1+(p1) s2(p2)"
                                                       << "expand"
                                                       << "p2"
                                                       << "s1+(p1) s2+(p2+)";
        QTest::newRow("expand to an empty key") << sample << "expand"
                                                << "" << sample;
        QTest::newRow("expand to a missing key") << sample << "expand"
                                                 << "zz" << sample;

        // With a repeated key the edit stops at the first match in reading order, so the x under b
        // keeps its label.
        QTest::newRow("first of two equal keys") << "a(x) b(x)"
                                                 << "replace"
                                                 << "x"
                                                 << "a(x=new) b(x)";
        // Appending needs an existing parent. With no nodes there is none, and the new node does
        // not become a root.
        QTest::newRow("empty tree") << ""
                                    << "append"
                                    << "a"
                                    << "";
    }
    void operations()
    {
        QFETCH(QString, tree);
        QFETCH(QString, op);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        const Tree value{parse(tree), QStringLiteral("c1")};
        const Node fresh{.key = "n", .label = "n"};
        Nodes out;
        // The final branch takes any op not named before it, so a new operation needs its own
        // branch ahead of it.
        if (op == "replace")
            out = value.replaced(key, Node{.key = key, .label = "new"});
        else if (op == "append")
            out = value.appended(key, fresh);
        else if (op == "remove")
            out = value.removed(key);
        else
            out = value.expandedTo(key);

        QCOMPARE(render(out), expected);
        // Parsing the text again gives an independent reference, which would expose an edit made
        // in place.
        QCOMPARE(render(value.nodes), render(parse(tree)));
        // The selection is carried over unchecked: it stays "c1" even in the row that removes c1.
        QCOMPARE(value.withNodes(out).selectedKey, QString("c1"));
    }

    void find_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("children");
        QTest::newRow("story") << "s2" << true << 0 << "p2";
        QTest::newRow("page") << "p1" << true << 1 << "c1 c2";
        QTest::newRow("sub-page of a group") << "c3" << true << 2 << "";
        // Depth and children are fillers in the rows that find nothing, as the test returns before
        // comparing them.
        QTest::newRow("missing") << "zz" << false << 0 << "";
        QTest::newRow("empty key") << "" << false << 0 << "";
    }
    void find()
    {
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(int, depth);
        QFETCH(QString, children);
        const Tree value{parse(sample), {}};
        const auto node = value.find(key);
        QCOMPARE(node.has_value(), found);
        // There is no node to dereference past this point when the key is missing.
        if (!found)
            return;
        QCOMPARE(node->key, key);
        QCOMPARE(node->data, depth);
        QCOMPARE(render(node->children), children);
    }

    // Views keep the old value while they build the new one from it, and
    // nested lists are shared: an edit deep in one must not show in the other.
    void editsDoNotReachSharedSubtrees()
    {
        const Tree value{parse(sample), {}};
        const Tree copy = value;
        const Nodes renamed = value.replaced("c1", Node{.key = "c1", .label = "x"});
        // Edits the already edited list, so a write into a shared child list would put n under c1
        // in renamed as well.
        const Nodes grown = Tree{renamed, {}}.appended("c1", Node{.key = "n", .label = "n"});
        QCOMPARE(render(copy.nodes), sample);
        QCOMPARE(render(value.nodes), sample);
        QCOMPARE(render(renamed), QString("s1(p1(c1=x c2) g1(c3)) s2(p2) s3"));
        QCOMPARE(render(grown), QString("s1(p1(c1=x(n) c2) g1(c3)) s2(p2) s3"));
    }
};

// No widgets are used, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestTreeValue)
#include "tst_tree_value.moc"
