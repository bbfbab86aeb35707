#include "SettingsLocation.h"

#include "uSettings.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {
// Whether path lies in folder or below it, by their absolute, normal spellings.
bool Inside(const fs::path& path, const fs::path& folder)
{
    if (folder.empty()) return false;
    const fs::path p = fs::absolute(path).lexically_normal();
    const fs::path f = fs::absolute(folder).lexically_normal();
    const fs::path relative = p.lexically_relative(f);
    return !relative.empty() && *relative.begin() != "..";
}
}  // namespace

fs::path SettingsFileFor(const fs::path& executable, const TSettingsPlace& place)
{
    if (Inside(executable, place.BuildFolder)) return SettingsFilePath(executable);
    if (place.XdgConfigHome) return *place.XdgConfigHome / "kelvane" / "kelvane.env";
    if (place.Home) return *place.Home / ".config" / "kelvane" / "kelvane.env";
    return SettingsFilePath(executable);
}

TSettingsPlace CurrentSettingsPlace(const fs::path& buildFolder)
{
    TSettingsPlace place;
    place.BuildFolder = buildFolder;
    // The XDG rules: a relative $XDG_CONFIG_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        place.XdgConfigHome = fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) place.Home = fs::path(home);
    return place;
}
