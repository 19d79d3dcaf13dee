/*
 * Finds what a user would see as broken in a laid-out window and returns one readable line per
 * fault. It first collects the visible descendants that their parent's layout places, using
 * layoutHolds to search nested layouts. It then checks each one against the least size it needs
 * and against each sibling for overlap. describe names the widgets in every line.
 */
#pragma once

#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>

namespace ferrovane::test {

namespace detail {

// Walks the layout's items depth first and descends into sub-layouts, so a widget held by a box
// nested in the parent's layout still counts as placed; an empty layout gives false.
inline bool layoutHolds(const QLayout* layout, const QWidget* widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() != nullptr && layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

// A label is named by at most its first 40 characters of text; any other widget by its accessible
// name, or by its object name when that is empty. For example: QLabel "Country:".
inline QString describe(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             label != nullptr                ? label->text().left(40)
             : w->accessibleName().isEmpty() ? w->objectName()
                                             : w->accessibleName());
}

} // namespace detail

// What a user would see as broken in a laid-out window as it stands: a control laid over
// another, squeezed below the size it needs, or a wrapped text cut off. Only widgets that a
// layout places are looked at; one line per fault.
inline QStringList layoutFaults(const QWidget& top) {
    QList<const QWidget*> placed;
    // findChildren searches recursively, so grandchildren are looked at too; a hidden widget, or a
    // child that no layout of its parent holds, is skipped.
    for (const QWidget* w : top.findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        if (w->isVisible() && parent != nullptr && parent->layout() != nullptr &&
            detail::layoutHolds(parent->layout(), w))
            placed.append(w);
    }
    QStringList faults;
    for (const QWidget* w : placed) {
        // The least size starts from the hint and each axis is overridden by an explicit minimum.
        // An Ignored policy then drops that axis to zero, since the layout may shrink it freely.
        // For example, a hint of 80x24 with minimumWidth 120 gives 120x24.
        QSize least = w->minimumSizeHint();
        if (w->minimumWidth() > 0)
            least.setWidth(w->minimumWidth());
        if (w->minimumHeight() > 0)
            least.setHeight(w->minimumHeight());
        if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            least.setWidth(0);
        if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
            least.setHeight(0);
        // For wrapped text the height it needs depends on the width it has now. A label that needs
        // three lines at its current width is checked against that height, not against the hint's
        // single line.
        if (w->hasHeightForWidth())
            least.setHeight(w->heightForWidth(w->width()));
        if (w->width() < least.width() || w->height() < least.height())
            faults.append(QStringLiteral("%1 is %2x%3, needs %4x%5")
                              .arg(detail::describe(w))
                              .arg(w->width())
                              .arg(w->height())
                              .arg(least.width())
                              .arg(least.height()));
        for (const QWidget* other : placed) {
            // Comparing addresses reports each pair of siblings once and never checks a widget
            // against itself.
            if (w < other && w->parentWidget() == other->parentWidget() &&
                w->geometry().intersects(other->geometry()))
                faults.append(detail::describe(w) + QStringLiteral(" lies over ") +
                              detail::describe(other));
        }
    }
    return faults;
}

} // namespace ferrovane::test
