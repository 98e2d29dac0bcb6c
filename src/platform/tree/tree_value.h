#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One row of a tree view: the item's key and label, its children, whether it
// is open, whether it draws an expander even without children, and what the
// view needs of the item.
template <typename D> struct TreeNode {
    QString key;
    QString label;
    QList<TreeNode> children;
    bool expanded = false;
    bool parent = false;
    D data{};

    // Written out: a defaulted comparison would need the comparison of the
    // children's list before this one exists. The lists compare shared
    // storage first, so unchanged subtrees cost nothing.
    friend bool operator==(const TreeNode& a, const TreeNode& b)
    {
        return a.key == b.key && a.label == b.label && a.expanded == b.expanded &&
               a.parent == b.parent && a.data == b.data && a.children == b.children;
    }
};

// The nodes a tree view shows and its selected key. Every operation leaves
// this value alone and returns a new node list; lists share their unchanged
// parts, so an edit copies only the path to the node it changes. Keys are
// looked up depth first in list order, and an operation acts on the first
// node that carries the key.
template <typename D> struct TreeValue {
    using Node = TreeNode<D>;
    using Nodes = QList<Node>;

    Nodes nodes;
    QString selectedKey;

    bool operator==(const TreeValue&) const = default;

    // A value over other nodes with the same selected key.
    TreeValue withNodes(Nodes other) const { return TreeValue{std::move(other), selectedKey}; }

    std::optional<Node> find(const QString& key) const
    {
        if (const Node* node = findIn(nodes, key))
            return *node;
        return std::nullopt;
    }

    // `node` in place of the node with `key`; unchanged when there is none.
    Nodes replaced(const QString& key, const Node& node) const
    {
        Nodes out = nodes;
        edit(out, key, [&](Nodes& list, qsizetype i) { list[i] = node; });
        return out;
    }

    // `child` as the last child of the node with `parentKey`, at any depth;
    // unchanged when there is no such node.
    Nodes appended(const QString& parentKey, const Node& child) const
    {
        Nodes out = nodes;
        edit(out, parentKey, [&](Nodes& list, qsizetype i) { list[i].children.append(child); });
        return out;
    }

    // Without the node with `key` and its subtree.
    Nodes removed(const QString& key) const
    {
        Nodes out = nodes;
        edit(out, key, [](Nodes& list, qsizetype i) { list.removeAt(i); });
        return out;
    }

    // The node with `key` and each of its ancestors open; unchanged for an
    // empty key or one that names no node.
    Nodes expandedTo(const QString& key) const
    {
        Nodes out = nodes;
        if (!key.isEmpty())
            expandPath(out, key);
        return out;
    }

  private:
    static const Node* findIn(const Nodes& list, const QString& key)
    {
        for (const Node& node : list) {
            if (node.key == key)
                return &node;
            if (const Node* inner = findIn(node.children, key))
                return inner;
        }
        return nullptr;
    }

    // Calls `change` on the list that holds the first node with `key` and
    // that node's index. Only the lists on the path are detached.
    template <typename F> static bool edit(Nodes& list, const QString& key, F&& change)
    {
        const auto leaveAsIs = [](Node&) {};
        return walk(list, key, leaveAsIs, std::forward<F>(change));
    }

    static bool expandPath(Nodes& list, const QString& key)
    {
        const auto open = [](Node& node) { node.expanded = true; };
        return walk(list, key, open, [&](Nodes& holder, qsizetype i) { open(holder[i]); });
    }

    // The path down to the first node with `key`: `onPath` on each of its
    // ancestors, then `change` on the list that holds it and its index. A
    // subtree is searched before it is entered, so that only the lists on the
    // path are detached.
    template <typename P, typename F>
    static bool walk(Nodes& list, const QString& key, P&& onPath, F&& change)
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Node& node = list.at(i);
            if (node.key == key) {
                change(list, i);
                return true;
            }
            if (findIn(node.children, key)) {
                Node& ancestor = list[i];
                onPath(ancestor);
                walk(ancestor.children, key, onPath, change);
                return true;
            }
        }
        return false;
    }
};
