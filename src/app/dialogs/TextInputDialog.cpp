/*
 * Builds a dialog with one labelled line edit above an Ok and Cancel row at the right. Cancel
 * rejects at once, while Ok goes through acceptIfFilled, which keeps the dialog open and warns
 * through the injected MessageBoxes until the field holds something TrimControls does not strip
 * away. After the dialog closes, answer checks the result code and hands back the field's text
 * only for an accepted close.
 */
#include "app/dialogs/TextInputDialog.h"

#include "common/Utilities.h"
#include "platform/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrovane {

TextInputDialog::TextInputDialog(const QString& title, const QString& label, const QString& text,
                                 MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent)
    , m_boxes(boxes) {
    setWindowTitle(title);

    m_label = new QLabel(label, this);
    m_field = new QLineEdit(text, this);
    m_field->setObjectName(QStringLiteral("value"));
    m_field->setMinimumWidth(305);
    // The label's shortcut, when its text has one, moves the focus to the field.
    m_label->setBuddy(m_field);
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter in the field presses Ok, so it too passes the blank check instead of accepting
    // directly.
    m_ok->setDefault(true);
    m_ok->setAccessibleName(m_ok->text());
    m_cancel->setAccessibleName(m_cancel->text());

    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_label);
    fieldRow->addWidget(m_field, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_ok);
    buttonRow->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fieldRow);
    layout->addStretch(1);
    layout->addLayout(buttonRow);

    connect(m_ok, &QPushButton::clicked, this, &TextInputDialog::acceptIfFilled);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(423, 101);
    // The height is pinned to the layout's preferred height after the first resize: the dialog can
    // be widened but not made taller.
    setFixedHeight(sizeHint().height());
    m_field->setFocus();
}

std::optional<QString> TextInputDialog::answer() const {
    // Cancel, Escape and the title bar's close all reject, so each of them gives nothing.
    if (result() != QDialog::Accepted)
        return std::nullopt;
    // The untrimmed text; callers trim it themselves.
    return m_field->text();
}

void TextInputDialog::acceptIfFilled() {
    // A field of only spaces, for example, trims to empty, so the warning shows and the dialog
    // stays open.
    if (TrimControls(m_field->text()).isEmpty()) {
        m_boxes.warning(QStringLiteral("Please enter a value for this field."));
        return;
    }
    accept();
}

} // namespace ferrovane
