// Where the window keeps its settings file: beside the program while it runs from the folder it was
// built in, and in the user's configuration folder once it is installed (a folder such as /usr/bin
// is no place for a user's file).
#pragma once

#include <filesystem>
#include <optional>

struct TSettingsPlace {
    std::filesystem::path BuildFolder;        // where the program was built; empty when unknown
    std::optional<std::filesystem::path> XdgConfigHome;  // $XDG_CONFIG_HOME when set and absolute
    std::optional<std::filesystem::path> Home;           // $HOME when set
};

// executable's settings file: SettingsFilePath(executable) under the build folder; otherwise
// kelvane/kelvane.env in $XDG_CONFIG_HOME, or in $HOME/.config, or beside the program when neither is known.
std::filesystem::path SettingsFileFor(const std::filesystem::path& executable, const TSettingsPlace& place);

// The place as this process finds it: its environment and the build folder it was compiled in.
TSettingsPlace CurrentSettingsPlace(const std::filesystem::path& buildFolder);
