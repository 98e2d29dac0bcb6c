#pragma once

// Trees written as text, so that a table of cases can give a tree in one
// cell: "s1(A B=Bee+ P^)" is the node s1 with the children A, B (label
// "Bee", open) and P (parent flag without children). A label is the key
// unless "=label" follows it.

#include "platform/tree/tree_value.h"

#include <QStringList>

#include <functional>

namespace testsupport {

namespace detail {

template <typename D>
QList<TreeNode<D>> parseTree(const QString& text, qsizetype& at, int depth,
                             const std::function<void(TreeNode<D>&, int)>& fill)
{
    static const QString stops = QStringLiteral("()+^= ");
    QList<TreeNode<D>> out;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == u' ') {
            ++at;
            continue;
        }
        if (c == u')')
            break;
        TreeNode<D> node;
        while (at < text.size() && !stops.contains(text.at(at)))
            node.key += text.at(at++);
        node.label = node.key;
        if (at < text.size() && text.at(at) == u'=') {
            node.label.clear();
            ++at;
            while (at < text.size() && !stops.contains(text.at(at)))
                node.label += text.at(at++);
        }
        while (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'^')) {
            (text.at(at) == u'+' ? node.expanded : node.parent) = true;
            ++at;
        }
        if (fill)
            fill(node, depth);
        if (at < text.size() && text.at(at) == u'(') {
            ++at;
            node.children = parseTree<D>(text, at, depth + 1, fill);
            ++at; // ')'
        }
        out.append(node);
    }
    return out;
}

} // namespace detail

// `fill` sets each node's data from the node and its depth.
template <typename D>
QList<TreeNode<D>> parseTree(const QString& text,
                             const std::function<void(TreeNode<D>&, int)>& fill = {})
{
    qsizetype at = 0;
    return detail::parseTree<D>(text, at, 0, fill);
}

// The same form back; `marks` adds a node's own marks after its label.
template <typename D>
QString renderTree(const QList<TreeNode<D>>& nodes,
                   const std::function<QString(const TreeNode<D>&)>& marks = {})
{
    QStringList parts;
    for (const TreeNode<D>& node : nodes) {
        QString part = node.key;
        if (node.label != node.key)
            part += u'=' + node.label;
        if (marks)
            part += marks(node);
        if (node.expanded)
            part += u'+';
        if (node.parent && node.children.isEmpty())
            part += u'^';
        if (!node.children.isEmpty())
            part += u'(' + renderTree(node.children, marks) + u')';
        parts << part;
    }
    return parts.join(u' ');
}

} // namespace testsupport
