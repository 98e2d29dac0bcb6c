#pragma once

#include "domain/core/enums.h"

#include <QString>

#include <optional>

// What the page-tree panel keeps for each node it shows.
struct PageTreeNode {
    WritingItemType type = WritingItemType::page;
    QString id;
    QString icon;
    bool isChild = false;
    QString parentId;
    SyncItemStatus syncStatsus = SyncItemStatus::synced;
    PageType pageType = PageType::page;
    int order = 0;
    bool isOnDemand = false;

    bool operator==(const PageTreeNode&) const = default;

    // A copy with the icon and the sync status replaced where given.
    PageTreeNode copyWith(std::optional<QString> icon = std::nullopt,
                          std::optional<SyncItemStatus> syncStatsus = std::nullopt) const
    {
        PageTreeNode copy = *this;
        if (icon)
            copy.icon = *icon;
        if (syncStatsus)
            copy.syncStatsus = *syncStatsus;
        return copy;
    }
};
