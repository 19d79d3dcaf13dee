#include "data/SettingsFile.h"

#include "common/AppError.h"
#include "common/Utilities.h"
#include "data/SafeFile.h"
#include "platform/DataProtection.h"

#include <QFile>

#include <array>
#include <variant>

namespace ferrovane {

namespace {

struct Entry {
    const char* key;
    std::variant<bool Settings::*, QString Settings::*, QStringList Settings::*> member;
    bool password = false;
    bool presenceTest = true;
    const char* blankGives = nullptr; // for the keys read without the presence test
};

// In the order the file is written.
enum Key {
    rUseProxy,
    rNoProxy,
    rAuthentification,
    eHost,
    ePort,
    eUserName,
    ePassword,
    eExportFields,
    eRandom,
    rRandomProxy,
    eRandomProxies,
    cValidateZip,
    cValidateCity,
    cValidateState,
    cExtractEmails,
    zepUsername,
    zepPassword,
    eDelimiter,
    cSubmitResults,
    eImportScript,
    eRadius,
    KeyCount
};

const std::array<Entry, KeyCount>& entries() {
    static const std::array<Entry, KeyCount> table = {{
        {"rUseProxy", &Settings::UseProxy},
        {"rNoProxy", &Settings::NoProxy},
        {"rAuthentification", &Settings::ProxyAuthentication},
        {"eHost", &Settings::ProxyHost},
        {"ePort", &Settings::ProxyPort},
        {"eUserName", &Settings::ProxyUserName},
        {"ePassword", &Settings::ProxyPassword, true},
        {"eExportFields", &Settings::ExportFields},
        {"eRandom", &Settings::RandomDelay},
        {"rRandomProxy", &Settings::UseRandomProxy},
        {"eRandomProxies", &Settings::RandomProxyList},
        {"cValidateZip", &Settings::ValidateZip},
        {"cValidateCity", &Settings::ValidateCity},
        {"cValidateState", &Settings::ValidateState},
        {"cExtractEmails", &Settings::ExtractEmailsEnabled},
        {"zepUsername", &Settings::zepUsername},
        {"zepPassword", &Settings::zepPassword, true},
        {"eDelimiter", &Settings::Delimiter, false, false, ","},
        {"cSubmitResults", &Settings::SubmitResultsEnabled},
        {"eImportScript", &Settings::ImportScriptURL, false, false, ""},
        {"eRadius", &Settings::SearchRadius, false, false, "10000"},
    }};
    return table;
}

constexpr std::array<Key, KeyCount> loadOrder = {
    rNoProxy,       rUseProxy,      rAuthentification, eHost,         ePort,       eUserName,
    ePassword,      rRandomProxy,   eRandomProxies,    eExportFields, eRandom,     cValidateZip,
    cValidateCity,  cValidateState, cExtractEmails,    zepUsername,   zepPassword, eDelimiter,
    cSubmitResults, eImportScript,  eRadius,
};

QString openingTag(const QString& key) {
    return QStringLiteral("<%%") + key + QStringLiteral("%%>");
}

QString closingTag(const QString& key) {
    return QStringLiteral("<%%/") + key + QStringLiteral("%%>");
}

// A whole number in plain decimal (zero is false) or True/False in any letter case.
std::optional<bool> parseBoolean(const QString& value) {
    if (CompareTextAscii(value, QStringLiteral("TRUE")) == 0)
        return true;
    if (CompareTextAscii(value, QStringLiteral("FALSE")) == 0)
        return false;
    qsizetype i = 0;
    if (i < value.size() && (value.at(i) == QLatin1Char('-') || value.at(i) == QLatin1Char('+')))
        ++i;
    if (i == value.size())
        return std::nullopt;
    bool zero = true;
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        if (c != QLatin1Char('0'))
            zero = false;
    }
    return !zero;
}

} // namespace

std::optional<QString> readSettingsFile(const QString& path, Settings& settings,
                                    const DataProtection& protection) {
    settings = Settings{};
    if (!QFile::exists(path))
        return std::nullopt;
    QString error;
    const std::optional<TextFileLines> file = ReadTextFile(path, &error);
    if (!file)
        return error;
    const QString whole = JoinLines(file->lines);

    for (const Key k : loadOrder) {
        const Entry& entry = entries()[k];
        const QString key = QLatin1String(entry.key);
        if (entry.presenceTest && !whole.contains(key, Qt::CaseSensitive))
            continue;
        WorkingText working(whole);
        QString value = ExtractTagValue(openingTag(key), closingTag(key), working);

        if (const auto* flag = std::get_if<bool Settings::*>(&entry.member)) {
            const std::optional<bool> parsed = parseBoolean(value);
            if (!parsed)
                return QStringLiteral("'%1' is not a valid boolean value").arg(value);
            settings.*(*flag) = *parsed;
        } else if (const auto* lines = std::get_if<QStringList Settings::*>(&entry.member)) {
            settings.*(*lines) = SplitLines(value);
        } else {
            const auto text = std::get<QString Settings::*>(entry.member);
            if (entry.blankGives && TrimControls(value).isEmpty())
                value = QLatin1String(entry.blankGives);
            if (entry.password && DataProtection::isProtected(value))
                value = protection.unprotect(value).value_or(QString());
            settings.*text = value;
        }
    }
    return std::nullopt;
}

QString settingsFileText(const Settings& settings, DataProtection& protection) {
    QString text;
    for (const Entry& entry : entries()) {
        const QString key = QLatin1String(entry.key);
        QString value;
        if (const auto* flag = std::get_if<bool Settings::*>(&entry.member)) {
            value = settings.*(*flag) ? QStringLiteral("-1") : QStringLiteral("0");
        } else if (const auto* lines = std::get_if<QStringList Settings::*>(&entry.member)) {
            value = JoinLines(settings.*(*lines));
        } else {
            value = settings.*std::get<QString Settings::*>(entry.member);
            if (entry.password && !value.isEmpty()) {
                const std::optional<QString> stored = protection.protect(value);
                if (!stored)
                    throw AppError(protection.errorText());
                value = *stored;
            }
        }
        text += openingTag(key) + value + closingTag(key) + QLatin1String("\r\n");
    }
    return text;
}

void writeSettingsFile(const QString& path, const Settings& settings, DataProtection& protection) {
    ReplaceFileOrThrow(
        path, EncodeText(settingsFileText(settings, protection), TextEncoding::SystemCodePage));
}

} // namespace ferrovane
