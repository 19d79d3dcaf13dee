#include "common/RunView.h"

#include <algorithm>

namespace ferrovane {

RunView::RunView(QObject* parent)
    : QObject(parent) {
    m_texts[PagePanel] = QStringLiteral("Page:");
    m_texts[CountPanel] = QStringLiteral("0 items listed");
    m_texts[ProgressLabelPanel] = QStringLiteral("Progress:");
}

QString RunView::statusText(int panel) const {
    if (panel < 0 || panel >= PanelCount)
        return QString();
    return m_texts[size_t(panel)];
}

void RunView::setStatusText(int panel, const QString& text) {
    if (panel < 0 || panel >= PanelCount)
        return;
    m_texts[size_t(panel)] = text;
    Q_EMIT statusTextChanged(panel, text);
}

void RunView::showNow() {
    Q_EMIT showNowRequested();
}

void RunView::setGaugeMax(int max) {
    setGauge(m_gaugePosition, std::max(0, max));
}

void RunView::setGaugePosition(int position) {
    setGauge(position, m_gaugeMax);
}

void RunView::setGauge(int position, int max) {
    // Long loops set the gauge once per step, tens of thousands of times; a redraw of the bar
    // for each costs more than the step. No bar is wider than a thousand steps.
    position = std::clamp(position, 0, max);
    const auto shown = [](int p, int m) { return m == 0 ? 0 : qint64(p) * GaugeSteps / m; };
    const bool moved = max != m_gaugeMax || shown(position, max) != shown(m_gaugePosition, max);
    m_gaugePosition = position;
    m_gaugeMax = max;
    if (moved)
        Q_EMIT gaugeChanged(m_gaugePosition, m_gaugeMax);
}

void RunView::setStartEnabled(bool enabled) {
    if (m_startEnabled == enabled)
        return;
    m_startEnabled = enabled;
    Q_EMIT startEnabledChanged(enabled);
}

} // namespace ferrovane
