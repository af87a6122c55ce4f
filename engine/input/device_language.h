// The device's language by name ("Russian", "English", ...), as World::setSystemLanguage takes it.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The language of a locale name such as "ru_RU.UTF-8", "en", "pt_BR" or "de_DE@euro".
// "C", "POSIX" and an empty name are English; a language without a name here is "Unknown".
std::string languageOfLocale(std::string_view locale);

// The language of the locale environment, looked up the way message catalogues are:
// LC_ALL, then LC_MESSAGES, then LANG decide the locale; when that is not "C"/"POSIX", the
// first entry of LANGUAGE (a colon-separated list) comes first. Nothing set: English.
std::string languageOfEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// The same for this process's environment.
std::string systemLanguageFromEnvironment();

}  // namespace engine
