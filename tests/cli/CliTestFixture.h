// kelvane-cli's tests: a scratch folder of each test's own, and the tool run in-process on arguments
// as a shell passes them.
#pragma once

#include "uCliCommands.h"
#include "uFileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

class TCliTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override
    {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        const ::testing::TestInfo& info = *unit.current_test_info();
        Dir = std::filesystem::temp_directory_path() / ("kelvane-cli-" + std::string(info.test_suite_name()) + "-" +
                                                        std::to_string(unit.random_seed()) + "-" + info.name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::filesystem::path Write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = Dir / name;
        WriteFileWhole(path, bytes);
        return path;
    }

    struct Result {
        int Status;
        std::string Out, Err;
    };
    Result Run(const std::vector<std::string>& args)
    {
        std::ostringstream out, err;
        const TParsedArgs parsed = ParseCommandLine(args, out, err);
        const int status = parsed.Command ? RunCommand(*parsed.Command, out, err) : parsed.ExitStatus;
        return {status, out.str(), err.str()};
    }
};
