#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrovane {

class MessageBoxes;

// Asks for one text value. Ok closes it only when the field holds more than blanks.
class TextInputDialog final : public QDialog {
    Q_OBJECT

public:
    // title and label say what is asked; text presets the field (empty for an Add).
    TextInputDialog(const QString& title, const QString& label, const QString& text,
                    MessageBoxes& boxes, QWidget* parent = nullptr);

    // The field's text as typed, once the dialog was closed with Ok; nothing otherwise.
    std::optional<QString> answer() const;

private:
    void acceptIfFilled();

    MessageBoxes& m_boxes;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ferrovane
