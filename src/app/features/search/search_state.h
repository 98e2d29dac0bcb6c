#pragma once

#include <QList>
#include <QString>

#include <optional>

enum class SearchStatus { ready, loading, loaded, empty };

// One page found: enough to list it and to open it.
struct SearchResultItem {
    QString id;
    QString title;

    bool operator==(const SearchResultItem&) const = default;
};

struct SearchState {
    SearchStatus status = SearchStatus::ready;
    QList<SearchResultItem> items;
    // Every match before the limit; -1 while a search runs.
    int total = 0;
    // The writer's pages whose texts are only on the account, so that the
    // search read their titles only; counted with each result.
    int onlyOnAccount = 0;

    bool operator==(const SearchState&) const = default;

    static SearchState loading() { return {SearchStatus::loading, {}, -1}; }
    static SearchState noHit(int onlyOnAccount = 0)
    {
        return {SearchStatus::empty, {}, 0, onlyOnAccount};
    }

    // Always a loaded state; an omitted value keeps the current one.
    SearchState copyWith(std::optional<QList<SearchResultItem>> newItems = std::nullopt,
                         std::optional<int> newTotal = std::nullopt,
                         std::optional<int> newOnlyOnAccount = std::nullopt) const
    {
        return {SearchStatus::loaded, newItems ? *newItems : items, newTotal ? *newTotal : total,
                newOnlyOnAccount ? *newOnlyOnAccount : onlyOnAccount};
    }
};
