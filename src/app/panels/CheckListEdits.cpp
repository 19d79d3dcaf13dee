#include "app/panels/CheckListEdits.h"

#include "common/CheckListModel.h"
#include "common/KeySet.h"

#include <QItemSelectionModel>
#include <QListView>

namespace ferrovane::checklist {

namespace {

KeySet textKeys(const CheckListModel& list) {
    KeySet keys;
    keys.reserve(list.count());
    for (int row = 0; row < list.count(); ++row)
        keys.insert(list.text(row));
    return keys;
}

} // namespace

bool contains(const CheckListModel& list, const QString& text) {
    return textKeys(list).contains(text);
}

void appendNew(CheckListModel& list, const QStringList& texts) {
    if (texts.isEmpty())
        return;
    // One key set for the whole upload: a line-by-line scan of the list would make a large
    // upload to a large list quadratic.
    KeySet keys = textKeys(list);
    QStringList fresh;
    for (const QString& text : texts) {
        if (keys.insert(text))
            fresh.append(text);
    }
    list.appendChecked(fresh);
}

void removeChecked(CheckListModel& list) {
    for (int row = list.count() - 1; row >= 0; --row) {
        if (list.isChecked(row))
            list.removeAt(row);
    }
}

QPersistentModelIndex currentItem(const QListView& view) {
    const QModelIndex current = view.currentIndex();
    // A view makes its first row current on focus without highlighting it; only a highlighted
    // row is the item the user picked.
    if (!current.isValid() || view.selectionModel() == nullptr ||
        !view.selectionModel()->isSelected(current))
        return QPersistentModelIndex();
    return QPersistentModelIndex(current);
}

bool stillHolds(const CheckListModel& list, const QPersistentModelIndex& item,
                const QString& text) {
    return item.isValid() && item.row() < list.count() && list.text(item.row()) == text;
}

} // namespace ferrovane::checklist
