#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace ferrovane {

// A check list (the category list, the location list): lines of text, each checked or not.
class CheckListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CheckListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return int(m_items.size()); }
    const QString& text(int row) const { return m_items[size_t(row)].text; }
    bool isChecked(int row) const { return m_items[size_t(row)].checked; }
    QStringList lines() const;

    void append(const QString& text, bool checked = false);
    // Appends the texts, all checked, in one insertion.
    void appendChecked(const QStringList& texts);
    void setLines(const QStringList& lines); // replaces everything, all unchecked
    void setText(int row, const QString& text);
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    void removeAt(int row);
    void clear();

Q_SIGNALS:
    // The user clicked a check mark (through a view); programmatic changes do not emit it.
    void checkClicked(int row);

private:
    struct Item {
        QString text;
        bool checked = false;
    };
    std::vector<Item> m_items;
};

} // namespace ferrovane
