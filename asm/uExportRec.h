// What the export writes into its CFG description, filled from the settings file's "Export" section.
#pragma once

#include <cstdint>
#include <string>

struct TExportRec {
    std::string name;            // always empty; the CFG writes "name=" without a value
    std::int32_t ident = 38;
    std::string pc = "1245";     // part of the proposed IMG file name
    std::int32_t pcid = 1245;
    std::int32_t basefreq = 4000;
    std::int32_t realfreq = 4009;
    std::string _type = "bin";
    std::string _typew = "img";
    std::int32_t startaddr = 0;  // the export writes the start location instead
    std::int32_t entryaddr = 0;
    std::int32_t datasize = 0;   // the export writes the program size instead
    std::int32_t total = 0;
};
