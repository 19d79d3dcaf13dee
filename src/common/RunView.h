#pragma once

#include <QObject>
#include <QString>

#include <array>

namespace ferrovane {

// What the engine and the data files tell the window: the status bar's panel texts, the
// progress bar and whether Start may be pressed. The window mirrors it; tests read it.
class RunView final : public QObject {
    Q_OBJECT

public:
    // The status bar's panels, left to right; the progress bar sits inside GaugePanel.
    enum Panel {
        ActivityPanel,
        PagePanel,
        CountPanel,
        ProgressLabelPanel,
        GaugePanel,
        SparePanel,
        PanelCount
    };

    explicit RunView(QObject* parent = nullptr);

    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);
    // Asks the window to draw the panel texts as they stand, now: called before work that does
    // not return to the event loop for a while (a save, a load, the expansion).
    void showNow();

    int gaugeMax() const { return m_gaugeMax; }
    int gaugePosition() const { return m_gaugePosition; }
    void setGaugeMax(int max);
    // The position is held within 0..max, as a progress bar holds it. gaugeChanged tells
    // of a new max, or of a position that moved the bar by at least 1/GaugeSteps of it.
    void setGaugePosition(int position);
    static constexpr int GaugeSteps = 1000;

    bool startEnabled() const { return m_startEnabled; }
    void setStartEnabled(bool enabled);

Q_SIGNALS:
    void statusTextChanged(int panel, const QString& text);
    void gaugeChanged(int position, int max);
    void startEnabledChanged(bool enabled);
    void showNowRequested();

private:
    void setGauge(int position, int max);

    std::array<QString, PanelCount> m_texts;
    int m_gaugeMax = 100;
    int m_gaugePosition = 0;
    bool m_startEnabled = true;
};

} // namespace ferrovane
