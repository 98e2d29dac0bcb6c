#pragma once

#include <QString>

// The built-in settings: addresses of the online service, the request-signing
// key and the request time-out. Defaults are fixed at build time; an
// environment variable of the same name (PENMOOR_API_BASE, ...) overrides each,
// so tests and local trials can point the program at the stand-in service.
struct AppSettings {
    QString apiBase;             // web API base: scheme, host and port, no trailing "/"
    QString contentServer;       // fonts and white-noise recordings
    QString storageUploadHost;   // cloud object storage upload host
    QString imageHost;           // public base address of uploaded images, ends with "/"
    QString crashReportEndpoint; // crash-report endpoint, "scheme://key@host[:port]/project"
    QString webSite;             // the service's web site (sign-up, forgotten password)
    QString feedbackPage;
    QString releaseNotesPage;
    QString signingKey; // signs request bodies and keys the password digest
    QString version;    // the application version
    // A web request that sends and receives nothing for this long fails, as if
    // nothing answered; the HTTP client is given it when start-up builds it.
    int requestTimeoutMs = 0;

    static AppSettings buildDefaults();
    static AppSettings fromEnvironment();

    // The process-wide settings, read from the environment on first use.
    static const AppSettings& current();
    // Replaces the process-wide settings (tests point them at a stand-in).
    static void setCurrent(const AppSettings& settings);
};
