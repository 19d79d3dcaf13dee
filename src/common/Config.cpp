/*
 * Maps each Setting to an environment variable name and a build-time default, and reads a value
 * with the environment winning over the default. positiveNumber parses that value and, when it is
 * not a number above 0, falls back to the default, then to 1.
 */
#include "common/Config.h"

#include "ConfigDefaults.h"

#include <QByteArray>
#include <QtGlobal>

namespace ferrovane::config {

namespace {

// The variable name and the default text of one setting. value() reads the default as UTF-8.
struct Entry {
    const char* env;
    const char* fallback;
};

Entry entry(Setting setting) {
    // Every enumerator has its own case and no default, so each return is reached by exactly one
    // Setting.
    switch (setting) {
    case Setting::KeyServiceUrl:
        return {"FERROVANE_KEY_SERVICE_URL", FERROVANE_DEFAULT_KEY_SERVICE_URL};
    case Setting::GeocoderHost:
        return {"FERROVANE_GEOCODER_HOST", FERROVANE_DEFAULT_GEOCODER_HOST};
    case Setting::PlacesHost:
        return {"FERROVANE_PLACES_HOST", FERROVANE_DEFAULT_PLACES_HOST};
    case Setting::UpdateUrl:
        return {"FERROVANE_UPDATE_URL", FERROVANE_DEFAULT_UPDATE_URL};
    case Setting::HelpUrl:
        return {"FERROVANE_HELP_URL", FERROVANE_DEFAULT_HELP_URL};
    case Setting::MakeMoneyUrl:
        return {"FERROVANE_MAKE_MONEY_URL", FERROVANE_DEFAULT_MAKE_MONEY_URL};
    case Setting::PrivacyUrl:
        return {"FERROVANE_PRIVACY_URL", FERROVANE_DEFAULT_PRIVACY_URL};
    case Setting::HarvestSkipText:
        return {"FERROVANE_HARVEST_SKIP_TEXT", FERROVANE_DEFAULT_HARVEST_SKIP_TEXT};
    case Setting::PlaceholderEmail:
        return {"FERROVANE_PLACEHOLDER_EMAIL", FERROVANE_DEFAULT_PLACEHOLDER_EMAIL};
    case Setting::CollectionServiceUrl:
        return {"FERROVANE_COLLECTION_SERVICE_URL", FERROVANE_DEFAULT_COLLECTION_SERVICE_URL};
    case Setting::MapServiceHost:
        return {"FERROVANE_MAP_SERVICE_HOST", FERROVANE_DEFAULT_MAP_SERVICE_HOST};
    case Setting::ExtraCaCertificates:
        return {"FERROVANE_EXTRA_CA_CERTS", FERROVANE_DEFAULT_EXTRA_CA_CERTS};
    case Setting::MaxResponseBytes:
        return {"FERROVANE_MAX_RESPONSE_BYTES", FERROVANE_DEFAULT_MAX_RESPONSE_BYTES};
    case Setting::RequestDeadlineSeconds:
        return {"FERROVANE_REQUEST_DEADLINE_SECONDS", FERROVANE_DEFAULT_REQUEST_DEADLINE_SECONDS};
    case Setting::HarvestBudgetSeconds:
        return {"FERROVANE_HARVEST_BUDGET_SECONDS", FERROVANE_DEFAULT_HARVEST_BUDGET_SECONDS};
    }
    // Only a value outside the enumeration, such as one cast from an integer, gets here.
    Q_UNREACHABLE();
}

} // namespace

const char* envName(Setting setting) {
    return entry(setting).env;
}

QString value(Setting setting) {
    const Entry e = entry(setting);
    // An empty variable counts as set: it lets a test switch a value off.
    if (qEnvironmentVariableIsSet(e.env))
        return qEnvironmentVariable(e.env);
    // No variable: the build-time default.
    return QString::fromUtf8(e.fallback);
}

qint64 positiveNumber(Setting setting) {
    bool ok = false;
    // Blanks are trimmed first; text, 0, negatives and values too large for qint64 fail the test
    // below. A variable set to " 30 " gives 30, while "0" or "" falls through to the default.
    const qint64 number = value(setting).trimmed().toLongLong(&ok);
    if (ok && number > 0)
        return number;
    // The default is parsed the same way. When it is not above 0 either, the result is 1, so
    // callers never get 0 or less.
    const qint64 fallback = QByteArray(entry(setting).fallback).toLongLong(&ok);
    return ok && fallback > 0 ? fallback : 1;
}

} // namespace ferrovane::config
