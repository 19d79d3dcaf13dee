#pragma once

#include <QFrame>
#include <QString>

namespace ferrovane {

// One panel of the status bar: a sunken frame holding one line of text, of a preferred width
// whatever its text. Its size never depends on its text, so a new text repaints this panel
// alone and never lays the status bar out again, however often the engine writes.
class StatusPanel final : public QFrame {
    Q_OBJECT

public:
    StatusPanel(const QString& text, int preferredWidth, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A text cut at the panel's edge shows whole as the panel's tool tip.
    bool event(QEvent* event) override;

private:
    // The text's distance from the frame, as a framed label keeps it.
    int indent() const;
    QRect textArea() const;

    QString m_text;
    int m_preferredWidth;
};

} // namespace ferrovane
