#pragma once

#include <QString>
#include <QStringList>

namespace ferrovane {

// The captions of the given columns joined by "," (the default of ExportFields).
QString CountColumns(const QStringList& captions);

// The program-wide settings. A default-constructed value holds the defaults of a first start
// without a settings file. Numbers are kept as text, exactly as entered; the parts that use
// them convert them.
struct Settings {
    bool NoProxy = true;
    bool UseProxy = false;
    bool UseRandomProxy = false;
    bool ProxyAuthentication = false;
    QString ProxyHost;
    QString ProxyPort = QStringLiteral("80");
    QString ProxyUserName;
    QString ProxyPassword;
    QStringList RandomProxyList;
    QString RandomDelay = QStringLiteral("3");
    QString ExportFields = defaultExportFields();
    QString Delimiter = QStringLiteral(",");
    bool ValidateZip = false;
    bool ValidateCity = false;
    bool ValidateState = false;
    bool ExtractEmailsEnabled = false;
    bool SubmitResultsEnabled = false;
    QString ImportScriptURL;
    QString SearchRadius = QStringLiteral("1000");
    QString zepUsername;
    QString zepPassword;

    static QString defaultExportFields();
    friend bool operator==(const Settings&, const Settings&) = default;
};

} // namespace ferrovane
