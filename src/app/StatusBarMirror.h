#pragma once

#include "common/MessagePump.h"
#include "common/RunView.h"

#include <QObject>

#include <array>

class QProgressBar;
class QTimer;

namespace ferrovane {

class StatusPanel;

// Brings RunView's panel texts and gauge to the status bar. A run writes them several times
// per request and an expansion once per row, far more often than anyone can read them, so the
// panels and the progress bar take the latest values at most once per interval: a change
// after a quiet interval shows at once, the changes that follow within the interval wait for
// its end, and the last value of a burst always reaches the screen. Values that wait are also
// taken at every ProcessMessages() once their interval has passed, so they are drawn there
// even when work goes on without returning to the event loop; RunView::showNow() draws the
// texts at once. The progress bar is never repainted on the spot; it is repainted with the
// rest of the window.
class StatusBarMirror final : public QObject {
    Q_OBJECT

public:
    static constexpr int Interval = 40; // milliseconds

    using Panels = std::array<StatusPanel*, RunView::PanelCount>;
    // ticks: the clock the interval is measured with.
    StatusBarMirror(const RunView& view, const Panels& panels, QProgressBar* gauge,
                    QObject* parent = nullptr, TickSource ticks = &TickCount);

    // Shows every value that waits, now; the panels are drawn with the next messages.
    void flush();

private:
    // drawNow: the text panels are drawn before it returns.
    void showWaiting(bool drawNow);
    void flushIfDue();
    bool due() const;
    void textChanged(int panel);
    void gaugeChanged();
    void schedule();
    void showGauge();

    const RunView& m_view;
    Panels m_panels;
    QProgressBar* m_gauge;
    QTimer* m_timer;
    TickSource m_ticks;
    quint32 m_lastFlush = 0;
    bool m_flushed = false;
    bool m_flushing = false;
    std::array<bool, RunView::PanelCount> m_textWaits{};
    bool m_gaugeWaits = false;
    MessagePointHook m_messagePoint{[this] { flushIfDue(); }};
};

} // namespace ferrovane
