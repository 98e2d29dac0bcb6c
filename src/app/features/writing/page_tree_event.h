#pragma once

#include "app/features/writing/page_tree_state.h"
#include "domain/entities/sync_applied_pages.h"

#include <variant>

// Every event carries a page id and a tree list, as the tree view sends
// them; each handler reads the fields it names.

// Build the tree around a page (its story's notebook, the page selected),
// or, with an empty page id or one that is not stored, of the notebook
// `notebookId` of `userId`.
struct PageTreeFetched {
    QString pageId;
    PageTreeNodes treeList;
    QString notebookId;
    QString userId;
};

// Select a page and show the tree the view sends with it.
struct PageSelected {
    QString pageId;
    PageTreeNodes treeList;
};

// Build the tree again around `targetPageId`, or around the selected page
// when it is empty.
struct PageTreeRefresh {
    QString pageId;
    PageTreeNodes treeList;
    QString targetPageId;
};

// Show a tree that the view edited, without reading the store.
struct PageTreeReloaded {
    QString pageId;
    PageTreeNodes treeList;
    QString selectedPageId;
};

// Show the edited current notebook; the tree stays.
struct NotebookUpdated {
    QString pageId;
    PageTreeNodes treeList;
    Notebook notebook;
};

// A sync changed stored items: when any of them shows in the tree (or
// belongs in it), the tree is read again quietly, with its selection and its
// open rows kept.
struct PageTreeSynced {
    SyncAppliedPages applied;
};

using PageTreeEvent = std::variant<PageTreeFetched, PageSelected, PageTreeRefresh, PageTreeReloaded,
                                   NotebookUpdated, PageTreeSynced>;
