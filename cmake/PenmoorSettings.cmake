# Built-in settings. Each default points at the stand-in service on loopback;
# an environment variable of the same name overrides it at run time.
set(PENMOOR_API_BASE "http://127.0.0.1:47300" CACHE STRING "Web API base address")
set(PENMOOR_CONTENT_SERVER "http://localhost:47301" CACHE STRING "Content server (fonts, white noise)")
set(PENMOOR_STORAGE_UPLOAD_HOST "http://127.0.0.1:47302" CACHE STRING "Cloud storage upload host")
set(PENMOOR_IMAGE_HOST "http://localhost:47301/images/" CACHE STRING "Public base address of uploaded images")
set(PENMOOR_CRASH_REPORT_ENDPOINT "http://penmoor@127.0.0.1:47303/1" CACHE STRING "Crash-report endpoint (key@host/project)")
set(PENMOOR_WEB_SITE "http://127.0.0.1:47300/site" CACHE STRING "The service's web site")
set(PENMOOR_FEEDBACK_PAGE "http://127.0.0.1:47300/site/feedback" CACHE STRING "Feedback page")
set(PENMOOR_RELEASE_NOTES_PAGE "http://127.0.0.1:47300/site/releases" CACHE STRING "Release-notes page")
set(PENMOOR_REQUEST_TIMEOUT_MS "30000" CACHE STRING "A web request with no progress for this many milliseconds fails")
# A development key for the stand-in service only; a real key is given at build
# time (-DPENMOOR_SIGNING_KEY=...) or in the environment, never committed.
set(PENMOOR_SIGNING_KEY "penmoor-development-signing-key-00000000" CACHE STRING "Request-signing key (40 ASCII characters)")
