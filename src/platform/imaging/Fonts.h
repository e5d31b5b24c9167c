#pragma once

// Installed font families, as fontconfig lists them.

#include <string>
#include <vector>

namespace vx::imaging {

// The families of the installed fonts, sorted without regard to case, each once.
std::vector<std::string> installedFontFamilies();

// The family fontconfig draws when "Arial" is asked for: "Arial" itself when it is installed,
// otherwise its substitute (e.g. "Liberation Sans"); empty when fontconfig finds nothing.
std::string arialStandIn();

// Whether a font of the family is installed (names compare without regard to case, as
// fontconfig compares them).
bool fontFamilyInstalled(const std::string& family);

// The family fontconfig draws when `family` is asked for: the family itself when it is
// installed, otherwise its substitute; empty when fontconfig finds nothing.
std::string familyDrawnFor(const std::string& family);

} // namespace vx::imaging
