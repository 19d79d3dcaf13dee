#pragma once

#include <QPersistentModelIndex>
#include <QStringList>

class QListView;

namespace ferrovane {

class CheckListModel;

// The edits the category and location commands make to a check list. They keep its duplicate
// rule: a text is present when an item's whole text equals it, letter case ignored.
namespace checklist {

bool contains(const CheckListModel& list, const QString& text);

// Appends each text that is not present yet, checked, first to last; each is also compared
// with the texts appended before it.
void appendNew(CheckListModel& list, const QStringList& texts);

// Removes the checked items, walking from the last to the first.
void removeChecked(CheckListModel& list);

// The highlighted item, held so that it follows the item when rows before it go and turns
// invalid when the item itself goes; invalid when nothing is highlighted.
QPersistentModelIndex currentItem(const QListView& view);

// True when the held item is still there with the text it had.
bool stillHolds(const CheckListModel& list, const QPersistentModelIndex& item, const QString& text);

} // namespace checklist

} // namespace ferrovane
