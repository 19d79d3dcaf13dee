#include "app/panels/TopBar.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/panels/PanelParts.h"
#include "app/panels/ResultListPanel.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ferrovane {

TopBar::TopBar(AppSession& session, CommandGuard& guard, ResultListPanel& results, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(47);
    auto* layout = new QHBoxLayout(this);
    m_start = panelparts::button(QStringLiteral("Start"), this);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_stop = panelparts::button(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    auto* exportCsv = panelparts::button(QStringLiteral("Export Data"), this);
    exportCsv->setObjectName(QStringLiteral("exportCsvButton"));
    auto* exportKml = panelparts::button(QStringLiteral("Export as KML"), this);
    exportKml->setObjectName(QStringLiteral("exportKmlButton"));
    layout->addWidget(m_start);
    layout->addWidget(m_stop);
    layout->addWidget(exportCsv);
    layout->addWidget(exportKml);
    layout->addStretch(1);

    connect(m_start, &QPushButton::clicked, this, &TopBar::start);
    connect(m_stop, &QPushButton::clicked, this, &TopBar::stop);
    connect(exportCsv, &QPushButton::clicked, &results, &ResultListPanel::exportCsv);
    connect(exportKml, &QPushButton::clicked, &results, &ResultListPanel::exportKml);
    connect(&m_session.view(), &RunView::startEnabledChanged, m_start, &QPushButton::setEnabled);
}

void TopBar::start() {
    m_guard.run([this] { m_session.run().start(); },
                [this] { m_session.state().runInProgress = false; });
}

void TopBar::stop() {
    m_guard.run([this] { m_session.run().stop(); });
}

} // namespace ferrovane
