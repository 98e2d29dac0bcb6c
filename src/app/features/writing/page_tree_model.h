#pragma once

#include "app/features/writing/page_tree_state.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

// The page tree as an item model for a tree view. Each new tree value is
// applied in place: rows whose node changed get dataChanged, rows that came
// or went are inserted or removed, and the model is never reset, so that a
// keystroke that renames the open page changes one row and the view keeps
// its scroll position, its open rows and its current row.
class PageTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        ExpandedRole,
        // Whether the row draws an expander: it has children or the parent flag.
        HasExpanderRole,
        SelectedRole,
    };

    explicit PageTreeModel(QObject* parent = nullptr);
    ~PageTreeModel() override;

    void setTree(const PageTreeValue& tree);
    const QString& selectedKey() const { return _selectedKey; }

    // The node of a row (its children as the value holds them), for the
    // row painter; none for an invalid index.
    const PageTreeValue::Node* node(const QModelIndex& index) const;
    // The row of the first node with `key`, depth first; invalid when none.
    QModelIndex indexOf(const QString& key) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

  private:
    struct Item;

    Item* itemOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Item* item) const;
    const Item* findItem(const Item* from, const QString& key) const;
    void sync(Item* item, const QModelIndex& index, const PageTreeNodes& next);
    void insertRows(Item* item, const QModelIndex& index, int row, const PageTreeNodes& nodes);
    void removeRowsOf(Item* item, const QModelIndex& index, int first, int last);
    static void renumber(Item* item, int from);
    static std::unique_ptr<Item> makeItem(Item* parent, int row, const PageTreeValue::Node& node);

    std::unique_ptr<Item> _root;
    QString _selectedKey;
};
