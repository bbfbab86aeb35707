#include "MachineSettings.h"

#include "HexText.h"

TMachineSetting ReadMachineModel(const TIniFile& ini)
{
    TMachineSetting setting;
    const std::optional<std::string> name = ini.ReadValue(kMachineSection, "Model");
    if (!name || name->empty()) return setting;
    setting.Model = FindMachineModel(*name);
    if (!setting.Model)
        setting.Problem = "[Machine] Model=" + *name + " is no model Kelvane knows; the " +
                          DefaultMachineModel().Name + " is used";
    return setting;
}

void WriteMachineModel(TIniFile& ini, const TMachineModel& model)
{
    ini.WriteString(kMachineSection, "Model", model.Name);
    const auto window = [&ini](std::string_view key, std::uint16_t value) {
        ini.WriteString("RAM", key, "0x" + IntToHex(value, 4));
    };
    window("RamStart", model.Ram.Start);
    window("RamEnd", model.Ram.End);
    window("VramStart", model.DisplayRam.Start);
    window("VramEnd", model.DisplayRam.End);
}
