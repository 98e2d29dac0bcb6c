#pragma once

#include "app/l10n/ux_locale.h"
#include "platform/state/cubit.h"

// Every state published counts as a change, also with the same locale.
struct LocaleState {
    UxLocale locale;
    bool operator==(const LocaleState&) const { return false; }
};

// The interface language. Each change is stored in the profile of this
// machine only.
class LocaleCubit : public Cubit<LocaleState> {
    Q_OBJECT
  public:
    explicit LocaleCubit(LocaleState initial) : Cubit(std::move(initial)) {}

    // "zh_CN", "en_US": a language and a country joined by "_". A text
    // without "_" is refused (false) and changes nothing.
    bool changeLocale(const QString& text);

    // "en_US" -> en, US; none when the text has no "_".
    static std::optional<UxLocale> parse(const QString& text);
    // The stored form: en, US -> "en_US".
    static QString nameOf(const UxLocale& locale);

  protected:
    void onChange(const LocaleState& previous, const LocaleState& next) override;
};
