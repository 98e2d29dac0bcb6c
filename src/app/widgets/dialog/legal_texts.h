#pragma once

#include <QString>

// The built-in terms of service and privacy policy, as HTML. The contact and
// web addresses in them come from the settings.
namespace LegalTexts {

QString termsZh();
QString termsEn();
QString privacyZh();
QString privacyEn();

} // namespace LegalTexts
