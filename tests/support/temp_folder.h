#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
/// Shared by every test that writes files.
class TempFolder {
  public:
    /// `prefix` starts the folder's name, so a leftover tells which tests made it.
    explicit TempFolder(const std::string& prefix = "bramble-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) folder = pattern;
        EXPECT_FALSE(folder.empty()) << "could not make a temporary folder";
    }
    ~TempFolder() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// `name` inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return folder / name; }

    std::filesystem::path folder;
};
