// Without Qt the tool has no painter for the LCD's picture.
#include "uCliCommands.h"

#include <stdexcept>

const bool kLcdPngSupported = false;

void WriteLcdPng(const TMachineModel&, const TSC61860&, const std::filesystem::path&)
{
    throw std::runtime_error("--lcd-png: this kelvane-cli was built without Qt, which paints the picture");
}
