// The test's registry as the program keeps it where the system has none: a
// file below XDG_CONFIG_HOME, which points into the test's folder.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "user_folder.h"

namespace uitest {

struct UserFolder::UserRegistry {
    std::string configHome;
    std::optional<std::string> savedConfigHome;

    std::string File() const { return configHome + "/abonix/registry.reg"; }
};

UserFolder::UserFolder() : registry_(std::make_unique<UserRegistry>()) {
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) registry_->savedConfigHome = home;
    registry_->configHome = dir_.File("config");
    std::filesystem::create_directories(registry_->configHome);
    setenv("XDG_CONFIG_HOME", registry_->configHome.c_str(), 1);
}

UserFolder::~UserFolder() {
    if (registry_->savedConfigHome)
        setenv("XDG_CONFIG_HOME", registry_->savedConfigHome->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

std::string UserFolder::Table(const std::string& name) const { return dir_.File(name); }

void UserFolder::ClearRegistry() {
    std::filesystem::remove_all(std::filesystem::path(registry_->File()).parent_path());
}

std::string UserFolder::RegistryContents() const {
    return std::filesystem::exists(registry_->File()) ? testkit::ReadFileBytes(registry_->File()) : std::string();
}

}  // namespace uitest
