// Where the program keeps its registration and settings: one key under the
// current user's root, opened for each operation that needs it and closed
// at its end. RegistrationKey is that opening: the operations on the four
// values go through it, and the key closes when it goes out of scope, also
// when a step fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "registration/base_info.h"
#include "registration/options.h"
#include "registry/registry.h"

namespace registration {

inline constexpr const char* kRegistrationKey = "\\SOFTWARE\\Norvik\\Abonix";
// The key as messages to the user name it, with the root it lies under.
inline std::string ShownRegistrationKey() { return std::string("HKEY_CURRENT_USER") + kRegistrationKey; }
inline constexpr const char* kRegistrationVersion = "2.0.0.0";
// The key of the program's earlier versions, read once and deleted.
inline constexpr const char* kOlderKey = "\\Software\\Norvik\\Телефонный справочник";
inline constexpr const char* kOlderKeyTableValue = "Имя базы данных";

inline constexpr const char* kValueVersion = "Version";
inline constexpr const char* kValueIDBase = "IDBase";
inline constexpr const char* kValueStreet = "Street";
inline constexpr const char* kValueOption = "Option";
// The mark of "Искать при вводе", stored and removed with Option: the
// block's layout leaves it no room. One byte of binary data, 1 or 0.
inline constexpr const char* kValueSearchAsTyped = "SearchAsTyped";

class RegistrationKey {
public:
    enum class Opening { Existing, Create };

    // The accessor has one key open at a time: a second opening while this
    // one lives would close it under its owner, and is refused.
    RegistrationKey(platform::Registry& registry, Opening opening);
    ~RegistrationKey();
    RegistrationKey(const RegistrationKey&) = delete;
    RegistrationKey& operator=(const RegistrationKey&) = delete;

    // False when the key is missing and was not to be created: nothing is
    // found in it then, and every write raises the accessor's error.
    bool IsOpen() const { return open_; }

    // Version: only a key whose version is exactly the current one holds a
    // registration this program can read.
    bool HoldsCurrentVersion();

    // IDBase: copied into `info` only when it is binary data of the block's
    // size; anything else counts as missing, and `info` keeps what it holds.
    bool ReadBlock(RegistrationBlock& info);
    void WriteBlock(const RegistrationBlock& info);

    // Street: the street list (code page 1251), or nothing when the value is
    // missing, not a string, or not text of the Windows code page.
    std::optional<std::vector<std::string>> ReadStreets();

    // Version, IDBase and Street, in this order, as one registration: when
    // one cannot be written (a full disk), the values written already are put
    // back as they were, so that no start finds the block of one table
    // beside the streets of another.
    void WriteRegistration(const RegistrationBlock& info, const std::vector<std::string>& streets);

    // Option: the block, or nothing when it is not binary data of 32 bytes
    // or a member holds a value the program cannot restore.
    bool HoldsOptions();
    std::optional<SettingsBlock> ReadOptions();
    void WriteOptions(const SettingsBlock& options);
    void RemoveOptions();

    // SearchAsTyped: the mark, or nothing when the value is not one byte
    // of binary data holding 1 or 0.
    bool HoldsSearchAsTyped();
    std::optional<bool> ReadSearchAsTyped();
    void WriteSearchAsTyped(bool on);
    void RemoveSearchAsTyped();

private:
    platform::Registry& registry_;
    bool open_ = false;
};

// Whether the settings file, read now for the first time, could not be read
// whole and was set aside (once; never on Windows).
std::optional<platform::RegistryRecovery> TakeRecovery(platform::Registry& registry);

// The registration key goes with everything in it, the saved settings too;
// nothing is written when there is none.
void ForgetRegistration(platform::Registry& registry);

// The table path the earlier versions' key names, as the registry holds it
// (UTF-8), or nothing. The key is read at most once: it is deleted whatever
// it held.
std::optional<std::string> TakeOverOlderKey(platform::Registry& registry);

}  // namespace registration
