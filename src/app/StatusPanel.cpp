/*
 * Draws a status panel as a sunken frame holding one line of left-aligned text, and gives screen
 * readers that text as the panel's name through an accessibility factory installed when the first
 * panel is built. Its size hints take the width from the constructor and the height from the font,
 * so a text change only repaints the contents. Text too wide for the panel is shown whole in a
 * tool tip.
 */
#include "app/StatusPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace ferrovane {

namespace {

// Screen readers read a panel's text as they read a label's.
class StatusPanelAccessible final : public QAccessibleWidget {
public:
    explicit StatusPanelAccessible(QWidget* panel)
        : QAccessibleWidget(panel, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        // An accessible name set on the widget comes first; without one, the panel's current text
        // is its name.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const StatusPanel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleStatusPanel(const QString& className, QObject* object) {
    // Only widgets whose class name is exactly StatusPanel get this interface; for anything else
    // the factory returns null, so Qt goes on to its other factories.
    if (className == QLatin1String(StatusPanel::staticMetaObject.className()) &&
        object != nullptr && object->isWidgetType())
        return new StatusPanelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

StatusPanel::StatusPanel(const QString& text, int preferredWidth, QWidget* parent)
    : QFrame(parent)
    , m_text(text)
    , m_preferredWidth(preferredWidth) {
    // The static initializer runs once per process, so the factory is installed a single time
    // however many panels are built.
    static const bool accessible = [] {
        QAccessible::installFactory(&accessibleStatusPanel);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StatusPanel::setText(const QString& text) {
    // An unchanged text causes no repaint and no accessibility event, so frequent identical writes
    // cost almost nothing.
    if (text == m_text)
        return;
    m_text = text;
    update(contentsRect());
    // NameChanged tells a screen reader to read the name again, and the name is this text.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

int StatusPanel::indent() const {
    // Half the width of an 'x' when a frame is drawn, and none when there is no frame.
    return frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
}

QSize StatusPanel::sizeHint() const {
    return QSize(m_preferredWidth, minimumSizeHint().height());
}

QSize StatusPanel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // The height is one font line plus the contents margins; the width has no text part.
    return QSize(indent() + margins.left() + margins.right(),
                 fontMetrics().height() + margins.top() + margins.bottom());
}

QRect StatusPanel::textArea() const {
    return contentsRect().adjusted(indent(), 0, 0, 0);
}

bool StatusPanel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QFrame::event(event);
    // The end of a long text (how a run ended, what to do next) is what the panel cuts off.
    const auto* help = static_cast<QHelpEvent*>(event);
    if (fontMetrics().horizontalAdvance(m_text) > textArea().width())
        QToolTip::showText(help->globalPos(), m_text, this);
    else
        QToolTip::hideText();
    // The tool-tip event is consumed in both cases, so an earlier tool tip is hidden once the text
    // fits.
    return true;
}

void StatusPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    const QRect area = textArea();
    const Qt::Alignment alignment =
        QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter);
    style()->drawItemText(&painter, area, int(alignment) | Qt::TextSingleLine, palette(),
                          isEnabled(), m_text, foregroundRole());
}

} // namespace ferrovane
