/*
 * Builds the settings in two layers and keeps one process-wide copy. The compile-time defaults
 * come first and environment variables are laid over them, once, when current() first finds no
 * copy. Later changes to the environment have no effect, and a setCurrent() made before that first
 * use means the environment is not read for it.
 */
#include "core/app_settings.h"

#include <optional>

namespace {

// Empty means that no settings have been read or set yet.
std::optional<AppSettings>& storage()
{
    static std::optional<AppSettings> settings;
    return settings;
}

void override(QString& value, const char* name)
{
    const QByteArray env = qgetenv(name);
    // An unset variable and an empty one look the same here, so a text setting cannot be blanked
    // through the environment.
    if (!env.isEmpty())
        value = QString::fromUtf8(env);
}

// Only a positive number of milliseconds replaces the default.
void override(int& value, const char* name)
{
    bool ok = false;
    // Text that is no number, or one too large for an int, clears ok; "abc", "0" and "-5" all keep
    // the default.
    const int parsed = qEnvironmentVariableIntValue(name, &ok);
    if (ok && parsed > 0)
        value = parsed;
}

} // namespace

AppSettings AppSettings::buildDefaults()
{
    AppSettings s;
    s.apiBase = QStringLiteral(PENMOOR_DEFAULT_API_BASE);
    s.contentServer = QStringLiteral(PENMOOR_DEFAULT_CONTENT_SERVER);
    s.storageUploadHost = QStringLiteral(PENMOOR_DEFAULT_STORAGE_UPLOAD_HOST);
    s.imageHost = QStringLiteral(PENMOOR_DEFAULT_IMAGE_HOST);
    s.crashReportEndpoint = QStringLiteral(PENMOOR_DEFAULT_CRASH_REPORT_ENDPOINT);
    s.webSite = QStringLiteral(PENMOOR_DEFAULT_WEB_SITE);
    s.feedbackPage = QStringLiteral(PENMOOR_DEFAULT_FEEDBACK_PAGE);
    s.releaseNotesPage = QStringLiteral(PENMOOR_DEFAULT_RELEASE_NOTES_PAGE);
    s.signingKey = QStringLiteral(PENMOOR_DEFAULT_SIGNING_KEY);
    s.version = QStringLiteral(PENMOOR_VERSION);
    s.requestTimeoutMs = PENMOOR_DEFAULT_REQUEST_TIMEOUT_MS;
    return s;
}

AppSettings AppSettings::fromEnvironment()
{
    AppSettings s = buildDefaults();
    override(s.apiBase, "PENMOOR_API_BASE");
    override(s.contentServer, "PENMOOR_CONTENT_SERVER");
    override(s.storageUploadHost, "PENMOOR_STORAGE_UPLOAD_HOST");
    override(s.imageHost, "PENMOOR_IMAGE_HOST");
    override(s.crashReportEndpoint, "PENMOOR_CRASH_REPORT_ENDPOINT");
    override(s.webSite, "PENMOOR_WEB_SITE");
    override(s.feedbackPage, "PENMOOR_FEEDBACK_PAGE");
    override(s.releaseNotesPage, "PENMOOR_RELEASE_NOTES_PAGE");
    override(s.signingKey, "PENMOOR_SIGNING_KEY");
    override(s.requestTimeoutMs, "PENMOOR_REQUEST_TIMEOUT_MS");
    // The version is the one field that no variable replaces.
    return s;
}

const AppSettings& AppSettings::current()
{
    auto& s = storage();
    if (!s)
        s = fromEnvironment();
    // The reference is to the stored copy itself, so a caller that keeps it sees the values of a
    // later setCurrent().
    return *s;
}

void AppSettings::setCurrent(const AppSettings& settings)
{
    storage() = settings;
}
