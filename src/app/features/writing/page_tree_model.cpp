/*
 * Keeps a tree of heap-allocated rows in step with the latest tree value and tells the views about
 * each difference. setTree hands the root to sync, which compares one level of rows with the new
 * nodes by key, drops, inserts or updates them, and goes down into the rows whose node changed.
 * Each index carries a raw pointer to its Item, and the root Item stands for the invalid index.
 * The lookups rely on each Item knowing its parent and its current row, so every insertion and
 * removal renumbers the siblings after it.
 */
#include "app/features/writing/page_tree_model.h"

#include <QSet>

// One row. The children are held by unique_ptr so that an Item keeps its address when the vector
// grows or shifts: model indexes, those a view stores included, point straight at it. `row`
// repeats the position in the parent's `children`, which spares parent() a search.
struct PageTreeModel::Item {
    Item* parent = nullptr;
    int row = 0;
    PageTreeValue::Node node;
    std::vector<std::unique_ptr<Item>> children;
};

namespace {

// Whether two nodes draw the same row (their children aside).
bool sameRow(const PageTreeValue::Node& a, const PageTreeValue::Node& b)
{
    // Children count only as none or some, since that decides whether the row has an expander. A
    // page going from two sub-pages to three is the same row; one going from none to one is not.
    return a.key == b.key && a.label == b.label && a.expanded == b.expanded &&
           a.parent == b.parent && a.data == b.data && a.children.isEmpty() == b.children.isEmpty();
}

} // namespace

PageTreeModel::PageTreeModel(QObject* parent)
    : QAbstractItemModel(parent), _root(std::make_unique<Item>())
{
}

PageTreeModel::~PageTreeModel() = default;

std::unique_ptr<PageTreeModel::Item> PageTreeModel::makeItem(Item* parent, int row,
                                                             const PageTreeValue::Node& node)
{
    auto item = std::make_unique<Item>();
    item->parent = parent;
    item->row = row;
    item->node = node;
    item->children.reserve(size_t(node.children.size()));
    for (int i = 0; i < node.children.size(); ++i)
        item->children.push_back(makeItem(item.get(), i, node.children.at(i)));
    return item;
}

// Must follow any change to `children` and come before the end call that lets views ask for
// indexes again, because indexOf builds them from `row`.
void PageTreeModel::renumber(Item* item, int from)
{
    for (size_t i = size_t(from); i < item->children.size(); ++i)
        item->children[i]->row = int(i);
}

void PageTreeModel::setTree(const PageTreeValue& tree)
{
    // The rows come first, so that the lookups below search the new tree and the indexes they give
    // match it.
    sync(_root.get(), QModelIndex(), tree.nodes);
    _root->node.children = tree.nodes;
    if (tree.selectedKey != _selectedKey) {
        const QString before = std::exchange(_selectedKey, tree.selectedKey);
        // Both the row that lost the selection and the one that gained it need repainting. An
        // empty key, or one whose row has gone, gives an invalid index and is skipped.
        for (const QString& key : {before, _selectedKey}) {
            const QModelIndex row = indexOf(key);
            if (row.isValid())
                Q_EMIT dataChanged(row, row, {SelectedRole});
        }
    }
}

// Works in three passes: remove, check the order, then insert and update. With rows A, B, C, D and
// next A, D, E, the first pass removes rows 1 to 2 in one step, the second finds A, D in order,
// and the third inserts E at row 2.
void PageTreeModel::sync(Item* item, const QModelIndex& index, const PageTreeNodes& next)
{
    // Rows whose key is gone, last first, in runs.
    QSet<QString> nextKeys;
    for (const auto& node : next)
        nextKeys.insert(node.key);
    // Going from the end keeps the rows still to be checked at their old numbers after a removal.
    for (int i = int(item->children.size()) - 1; i >= 0;) {
        if (nextKeys.contains(item->children[size_t(i)]->node.key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !nextKeys.contains(item->children[size_t(first - 1)]->node.key))
            --first;
        removeRowsOf(item, index, first, i);
        i = first - 1;
    }

    // The rows left must keep their order; a reordering replaces them.
    QSet<QString> kept;
    for (const auto& child : item->children)
        kept.insert(child->node.key);
    // Counts the kept rows met in the order of `next`; -1 marks a mismatch. Rows A, B against next
    // B, A fail at once, so both are removed and inserted afresh. New keys are passed over, as
    // they have no row yet.
    qsizetype at = 0;
    for (const auto& node : next) {
        if (!kept.contains(node.key))
            continue;
        if (at >= qsizetype(item->children.size()) ||
            item->children[size_t(at)]->node.key != node.key) {
            at = -1;
            break;
        }
        ++at;
    }
    if (at < 0 && !item->children.empty())
        removeRowsOf(item, index, 0, int(item->children.size()) - 1);

    // New rows at their places, then each kept row brought up to date.
    for (int i = 0; i < next.size(); ++i) {
        const auto& node = next.at(i);
        const bool present =
            size_t(i) < item->children.size() && item->children[size_t(i)]->node.key == node.key;
        if (!present) {
            // Gathers neighbouring new nodes into one insertion, ending at the node whose key the
            // row now at `i` has. Rows A, B with next X, Y, A, B give a run of 2 at row 0, and the
            // loop goes on at A.
            int run = 1;
            while (i + run < next.size() &&
                   !(size_t(i) < item->children.size() &&
                     item->children[size_t(i)]->node.key == next.at(i + run).key))
                ++run;
            insertRows(item, index, i, next.mid(i, run));
            i += run - 1;
            continue;
        }
        Item* child = item->children[size_t(i)].get();
        if (child->node == node)
            continue; // shared or equal: nothing below it changed either
        const QModelIndex childIndex = createIndex(i, 0, child);
        // Compared before the node is overwritten, and announced after it, so that a view reading
        // the row on dataChanged gets the new values.
        const bool rowChanged = !sameRow(child->node, node);
        sync(child, childIndex, node.children);
        child->node = node;
        if (rowChanged)
            Q_EMIT dataChanged(childIndex, childIndex);
    }
    // Only a list that repeats a key leaves rows over.
    if (item->children.size() > size_t(next.size()))
        removeRowsOf(item, index, int(next.size()), int(item->children.size()) - 1);
}

void PageTreeModel::insertRows(Item* item, const QModelIndex& index, int row,
                               const PageTreeNodes& nodes)
{
    beginInsertRows(index, row, row + int(nodes.size()) - 1);
    std::vector<std::unique_ptr<Item>> fresh;
    for (int i = 0; i < nodes.size(); ++i)
        fresh.push_back(makeItem(item, row + i, nodes.at(i)));
    // Moves the pointers, not the Items, so the rows pushed down stay valid targets for existing
    // indexes.
    item->children.insert(item->children.begin() + row, std::make_move_iterator(fresh.begin()),
                          std::make_move_iterator(fresh.end()));
    renumber(item, row);
    endInsertRows();
}

void PageTreeModel::removeRowsOf(Item* item, const QModelIndex& index, int first, int last)
{
    beginRemoveRows(index, first, last);
    item->children.erase(item->children.begin() + first, item->children.begin() + last + 1);
    renumber(item, first);
    endRemoveRows();
}

PageTreeModel::Item* PageTreeModel::itemOf(const QModelIndex& index) const
{
    // The cast holds because each valid index of this model is made with an Item pointer; an index
    // of another model must not be passed in.
    return index.isValid() ? static_cast<Item*>(index.internalPointer()) : _root.get();
}

QModelIndex PageTreeModel::indexOf(const Item* item) const
{
    if (!item || item == _root.get())
        return QModelIndex();
    return createIndex(item->row, 0, const_cast<Item*>(item));
}

const PageTreeModel::Item* PageTreeModel::findItem(const Item* from, const QString& key) const
{
    for (const auto& child : from->children) {
        if (child->node.key == key)
            return child.get();
        if (const Item* inner = findItem(child.get(), key))
            return inner;
    }
    return nullptr;
}

QModelIndex PageTreeModel::indexOf(const QString& key) const
{
    if (key.isEmpty())
        return QModelIndex();
    return indexOf(findItem(_root.get(), key));
}

const PageTreeValue::Node* PageTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? &itemOf(index)->node : nullptr;
}

QModelIndex PageTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Item* item = itemOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= item->children.size())
        return QModelIndex();
    return createIndex(row, 0, item->children[size_t(row)].get());
}

QModelIndex PageTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    // A top-level row has the root as its parent, which indexOf turns into the invalid index, as
    // Qt expects.
    return indexOf(itemOf(child)->parent);
}

int PageTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(itemOf(parent)->children.size());
}

int PageTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant PageTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const PageTreeValue::Node& node = itemOf(index)->node;
    switch (role) {
    case Qt::DisplayRole:
        return node.label;
    case KeyRole:
        return node.key;
    case ExpandedRole:
        return node.expanded;
    case HasExpanderRole:
        // The parent flag gives an expander even to a row with no children.
        return node.parent || !node.children.isEmpty();
    case SelectedRole:
        return !_selectedKey.isEmpty() && node.key == _selectedKey;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> PageTreeModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(ExpandedRole, "expanded");
    names.insert(HasExpanderRole, "hasExpander");
    names.insert(SelectedRole, "selected");
    return names;
}
