#pragma once
// Test helper: a host may run its plug-ins under a locale that writes a decimal comma. While an
// NCommaLocaleScope lives, the process runs under such a locale (when one is installed); the locale
// before it comes back when it ends.

#include <clocale>
#include <cstring>
#include <string>

class NCommaLocaleScope {
public:
    NCommaLocaleScope() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        saved_ = current != nullptr ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE", "German"}) {
            if (std::setlocale(LC_ALL, name) == nullptr) continue;
            const std::lconv* conv = std::localeconv();
            if (conv != nullptr && std::strcmp(conv->decimal_point, ",") == 0) {
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_ALL, saved_.c_str());
    }
    ~NCommaLocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
    NCommaLocaleScope(const NCommaLocaleScope&) = delete;
    NCommaLocaleScope& operator=(const NCommaLocaleScope&) = delete;

    // Whether a comma locale was found; a test skips without one.
    bool Active() const noexcept { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};
