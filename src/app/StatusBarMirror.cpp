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
    connect(&view, &RunView::showNowRequested, this, [this] { showWaiting(true); });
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

bool StatusBarMirror::due() const {
    return !m_flushed || m_ticks() - m_lastFlush >= quint32(Interval); // modulo 2^32
}

void StatusBarMirror::schedule() {
    if (m_flushing || m_timer->isActive())
        return;
    if (due())
        flush();
    else
        m_timer->start(int(quint32(Interval) - (m_ticks() - m_lastFlush)));
}

void StatusBarMirror::flushIfDue() {
    // The timer runs exactly while values wait. Taken before the messages are processed, so
    // the panels are drawn with them.
    if (m_timer->isActive() && due())
        flush();
}

void StatusBarMirror::flush() {
    showWaiting(false);
}

void StatusBarMirror::showWaiting(bool drawNow) {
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
    // A text shown at once after a quiet interval still waits for its paint, so every panel is
    // drawn; the gauge's panel would draw the bar inside it, which waits for the event loop.
    if (drawNow) {
        for (int panel = 0; panel < RunView::PanelCount; ++panel) {
            if (panel != RunView::GaugePanel)
                m_panels[size_t(panel)]->repaint();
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
