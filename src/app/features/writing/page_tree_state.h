#pragma once

#include "core/date_time.h"
#include "domain/entities/notebook.h"
#include "domain/entities/page_tree_node.h"
#include "platform/tree/tree_value.h"

#include <QList>
#include <QString>

#include <optional>

using PageTreeValue = TreeValue<PageTreeNode>;
using PageTreeNodes = PageTreeValue::Nodes;

enum class PageTreeStatus { loading, loaded, notebookUpdated };

// The page tree of the shown notebook and its selected page. The empty
// notebook (empty id) stands for the default notebook.
struct PageTreeState {
    PageTreeNodes treeList;
    QString selectedPageId;
    Notebook notebook;
    PageTreeStatus status = PageTreeStatus::loading;
    // Set by each reload of an edited tree, so that a reload is a new state
    // even when it carries the same list.
    std::optional<DateTime> updated;

    bool operator==(const PageTreeState&) const = default;

    // This state with another status and no update time.
    PageTreeState withStatus(PageTreeStatus next) const
    {
        PageTreeState copy = *this;
        copy.status = next;
        copy.updated.reset();
        return copy;
    }
};
