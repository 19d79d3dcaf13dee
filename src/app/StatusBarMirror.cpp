#include "app/StatusBarMirror.h"

#include "app/StatusPanel.h"

#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace ferrovane {

StatusBarMirror::StatusBarMirror(const RunView& view, const Panels& panels, QProgressBar* gauge,
                                 QObject* parent, TickSource ticks)
    : QObject(parent)
    , m_view(view)
    , m_panels(panels)
    , m_gauge(gauge)
    , m_timer(new QTimer(this))
    , m_ticks(ticks) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StatusBarMirror::flush);
    connect(&view, &RunView::statusTextChanged, this,
            [this](int panel, const QString&) { textChanged(panel); });
    connect(&view, &RunView::gaugeChanged, this, [this] { gaugeChanged(); });
    for (int panel = 0; panel < RunView::PanelCount; ++panel)
        m_panels[size_t(panel)]->setText(view.statusText(panel));
    showGauge();
}

void StatusBarMirror::textChanged(int panel) {
    m_textWaits[size_t(panel)] = true;
    schedule();
}

void StatusBarMirror::gaugeChanged() {
    m_gaugeWaits = true;
    schedule();
}

void StatusBarMirror::schedule() {
    if (m_flushing || m_timer->isActive())
        return;
    const quint32 passed = m_ticks() - m_lastFlush; // modulo 2^32, as the tick count wraps
    if (!m_flushed || passed >= quint32(Interval))
        flush();
    else
        m_timer->start(int(quint32(Interval) - passed));
}

void StatusBarMirror::flush() {
    if (m_flushing)
        return; // a slot of a panel or of the bar changed a value: the loop below shows it
    m_flushing = true;
    m_timer->stop();
    const auto waiting = [this] {
        return m_gaugeWaits ||
               std::find(m_textWaits.begin(), m_textWaits.end(), true) != m_textWaits.end();
    };
    while (waiting()) {
        for (int panel = 0; panel < RunView::PanelCount; ++panel) {
            if (!m_textWaits[size_t(panel)])
                continue;
            m_textWaits[size_t(panel)] = false;
            m_panels[size_t(panel)]->setText(m_view.statusText(panel));
        }
        if (m_gaugeWaits) {
            m_gaugeWaits = false;
            showGauge();
        }
    }
    m_flushing = false;
    m_flushed = true;
    m_lastFlush = m_ticks();
}

void StatusBarMirror::showGauge() {
    // QProgressBar repaints itself at once when its value moves far enough; with updates off
    // it only takes the values, and turning them on again asks for one ordinary repaint.
    const bool updates = m_gauge->updatesEnabled();
    m_gauge->setUpdatesEnabled(false);
    m_gauge->setRange(0, m_view.gaugeMax());
    m_gauge->setValue(m_view.gaugePosition());
    m_gauge->setUpdatesEnabled(updates);
}

} // namespace ferrovane
