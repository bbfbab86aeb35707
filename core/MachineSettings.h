// The machine model in the settings file: a section of its own that Initialize reads but never
// writes, so that a fresh settings file stays as it was until the user chooses a model.
#pragma once

#include "MachineModel.h"
#include "uSettings.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kMachineSection = "Machine";

struct TMachineSetting {
    const TMachineModel* Model = nullptr;  // nullptr: the file names no model, or one Kelvane does not know
    std::string Problem;                   // the message about a name that is not a model
};

// "Model" of section "Machine": a model name in any letter case, with or without the hyphen.
TMachineSetting ReadMachineModel(const TIniFile& ini);

// The model's name and its windows as the four keys of section "RAM", so that the file and the
// model agree.
void WriteMachineModel(TIniFile& ini, const TMachineModel& model);
