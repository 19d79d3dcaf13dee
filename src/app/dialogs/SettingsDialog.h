#pragma once

#include "common/Settings.h"

#include <QDialog>
#include <QList>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace ferrovane {

class Launcher;
class MessageBoxes;

// Edits the program-wide settings. It works on its own copy: nothing outside changes until Ok
// passes its checks, and then every value is handed back at once.
class SettingsDialog final : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(const Settings& settings, MessageBoxes& boxes, Launcher& launcher,
                   QWidget* parent = nullptr);

    // Shows the dialog modally: the edited settings after Ok, nothing after Cancel or the close
    // box.
    static std::optional<Settings> edit(const Settings& settings, MessageBoxes& boxes,
                                        Launcher& launcher, QWidget* parent = nullptr);

    // Set by a successful Ok only.
    const std::optional<Settings>& edited() const { return m_edited; }

    // The export columns text: the checked captions in list order, joined by ",".
    QString checkedExportColumns() const;

private:
    QWidget* buildConnectionsPage();
    QWidget* buildDataPage();
    void load();
    void applyEnablingRules();
    void acceptIfValid();
    Settings collect() const;

    Settings m_original;
    MessageBoxes& m_boxes;
    Launcher& m_launcher;
    std::optional<Settings> m_edited;

    QTabWidget* m_pages = nullptr;
    QButtonGroup* m_proxyMode = nullptr;
    QRadioButton* m_noProxy = nullptr;
    QRadioButton* m_useProxy = nullptr;
    QRadioButton* m_randomProxy = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_authentication = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QPlainTextEdit* m_randomProxies = nullptr;
    QLineEdit* m_randomDelay = nullptr;
    QPushButton* m_protectIp = nullptr;

    QList<QCheckBox*> m_exportColumns;
    QSpinBox* m_radius = nullptr;
    QCheckBox* m_validateState = nullptr;
    QCheckBox* m_validateCity = nullptr;
    QCheckBox* m_validateZip = nullptr;
    QCheckBox* m_extractEmails = nullptr;
    QLineEdit* m_delimiter = nullptr;
    QCheckBox* m_submitResults = nullptr;
    QLineEdit* m_importScript = nullptr;

    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ferrovane
