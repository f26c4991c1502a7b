/*
 * Reads, writes and removes the program's own values through one shared registry accessor, turning
 * raw registry data into typed results. A RegistrationKey opens the key when built and closes it
 * when destroyed; a process-wide flag keeps two of them from living at once. The Read methods of
 * the class report unusable data as false or nothing, while errors in writing go on to the caller.
 * WriteRegistration changes several values together, so it takes a snapshot first and restores it
 * on failure. The free functions at the end work on the accessor directly, without that flag.
 */
#include "registration/registration_key.h"

#include <cstdint>
#include <stdexcept>

#include "registration/comma_text.h"
#include "text/cp1251.h"

namespace registration {

namespace {

// The key held open now, if any: the accessor has room for one.
bool keyHeld = false;

// What the key holds of a registration, to be put back.
struct StoredRegistration {
    // An empty field tells PutBack to delete the value, so that one absent before the write is
    // absent again after a failed one.
    std::optional<std::string> version;
    std::optional<std::vector<std::uint8_t>> block;
    std::optional<std::string> streets;

    static StoredRegistration Read(platform::Registry& reg) {
        StoredRegistration r;
        try {
            if (reg.ValueExists(kValueVersion)) r.version = reg.ReadString(kValueVersion);
            if (reg.ValueExists(kValueStreet)) r.streets = reg.ReadString(kValueStreet);
            if (reg.ValueExists(kValueIDBase)) {
                std::vector<std::uint8_t> bytes(RegistrationBlock::kSize);
                // The size returned cuts the buffer to what was stored, so a shorter block goes
                // back at its own length, not padded with zeros.
                bytes.resize(reg.ReadBinaryData(kValueIDBase, bytes.data(), bytes.size()));
                r.block = std::move(bytes);
            }
        } catch (const platform::RegistryError&) {
            // A value of another type is not put back; the start-up mends it.
        }
        return r;
    }

    // As far as the registry lets it: this runs when a write just failed.
    void PutBack(platform::Registry& reg) const noexcept {
        // WriteRegistration calls this inside its handler and then rethrows: an exception leaving
        // here would end the program through noexcept, and the first error would be lost. A step
        // that fails skips the ones after it.
        try {
            if (version)
                reg.WriteString(kValueVersion, *version);
            else
                reg.DeleteValue(kValueVersion);
            if (block)
                reg.WriteBinaryData(kValueIDBase, block->data(), block->size());
            else
                reg.DeleteValue(kValueIDBase);
            if (streets)
                reg.WriteString(kValueStreet, *streets);
            else
                reg.DeleteValue(kValueStreet);
        } catch (...) {
        }
    }
};

}  // namespace

RegistrationKey::RegistrationKey(platform::Registry& registry, Opening opening) : registry_(registry) {
    // Checked before OpenKey, so that a refused opening leaves the key of the living object as it
    // is.
    if (keyHeld) throw std::logic_error("Раздел реестра программы уже открыт");
    open_ = registry_.OpenKey(kRegistrationKey, opening == Opening::Create);
    // Set only once OpenKey has returned: when it throws, no destructor runs to clear the flag,
    // and later openings would be refused.
    keyHeld = true;
}

RegistrationKey::~RegistrationKey() {
    registry_.CloseKey();
    keyHeld = false;
}

bool RegistrationKey::HoldsCurrentVersion() {
    return registry_.ValueExists(kValueVersion) && registry_.ReadString(kValueVersion) == kRegistrationVersion;
}

bool RegistrationKey::ReadBlock(RegistrationBlock& info) {
    if (!registry_.ValueExists(kValueIDBase)) return false;
    // A local buffer takes the bytes, so a read that fails or comes up short never touches info.
    RegistrationBlock::Bytes block{};
    std::size_t size = 0;
    try {
        size = registry_.ReadBinaryData(kValueIDBase, block.data(), block.size());
    } catch (const platform::RegistryError&) {
        return false;
    }
    if (size != RegistrationBlock::kSize) return false;
    info.Raw() = block;
    return true;
}

void RegistrationKey::WriteBlock(const RegistrationBlock& info) {
    registry_.WriteBinaryData(kValueIDBase, info.Raw().data(), RegistrationBlock::kSize);
}

std::optional<std::vector<std::string>> RegistrationKey::ReadStreets() {
    if (!registry_.ValueExists(kValueStreet)) return std::nullopt;
    std::string utf8;
    try {
        utf8 = registry_.ReadString(kValueStreet);
    } catch (const platform::RegistryError&) {
        return std::nullopt;
    }
    // The registry holds UTF-8, while the comma text is parsed in code page 1251; one character
    // outside that page makes the whole list count as missing.
    const auto win = text::Utf8ToCp1251(utf8);
    if (!win) return std::nullopt;
    return FromCommaText(*win);
}

void RegistrationKey::WriteRegistration(const RegistrationBlock& info, const std::vector<std::string>& streets) {
    // Converted before the first write, so that a failure here leaves the key untouched.
    const std::string commaText = text::Cp1251ToUtf8(ToCommaText(streets));
    const StoredRegistration before = StoredRegistration::Read(registry_);
    try {
        registry_.WriteString(kValueVersion, kRegistrationVersion);
        WriteBlock(info);
        registry_.WriteString(kValueStreet, commaText);
    } catch (...) {
        before.PutBack(registry_);
        throw;
    }
}

bool RegistrationKey::HoldsOptions() { return registry_.ValueExists(kValueOption); }

// HoldsOptions tells the empty outcomes apart: true there and nothing here means that a value is
// stored but cannot be used.
std::optional<SettingsBlock> RegistrationKey::ReadOptions() {
    SettingsBlock stored;
    std::size_t size = 0;
    try {
        size = registry_.ReadBinaryData(kValueOption, stored.Raw().data(), SettingsBlock::kSize);
    } catch (const platform::RegistryError&) {
        return std::nullopt;
    }
    if (size != SettingsBlock::kSize || !stored.Restorable()) return std::nullopt;
    return stored;
}

void RegistrationKey::WriteOptions(const SettingsBlock& options) {
    registry_.WriteBinaryData(kValueOption, options.Raw().data(), SettingsBlock::kSize);
}

void RegistrationKey::RemoveOptions() {
    if (registry_.ValueExists(kValueOption)) registry_.DeleteValue(kValueOption);
}

bool RegistrationKey::HoldsSearchAsTyped() { return registry_.ValueExists(kValueSearchAsTyped); }

std::optional<bool> RegistrationKey::ReadSearchAsTyped() {
    std::uint8_t stored = 0;
    std::size_t size = 0;
    try {
        size = registry_.ReadBinaryData(kValueSearchAsTyped, &stored, 1);  // a longer value raises
    } catch (const platform::RegistryError&) {
        return std::nullopt;
    }
    // The size is tested too, since an empty value would leave stored at 0 and read as off; a byte
    // of 2 gives nothing, not true.
    if (size != 1 || stored > 1) return std::nullopt;
    return stored == 1;
}

void RegistrationKey::WriteSearchAsTyped(bool on) {
    const std::uint8_t byte = on ? 1 : 0;
    registry_.WriteBinaryData(kValueSearchAsTyped, &byte, 1);
}

void RegistrationKey::RemoveSearchAsTyped() {
    if (registry_.ValueExists(kValueSearchAsTyped)) registry_.DeleteValue(kValueSearchAsTyped);
}

std::optional<platform::RegistryRecovery> TakeRecovery(platform::Registry& registry) {
    // The answer is not needed: without this call TakeRecovery could run before the file is loaded
    // and find nothing to report.
    registry.KeyExists(kRegistrationKey);  // the first look at a key reads the file
    return registry.TakeRecovery();
}

void ForgetRegistration(platform::Registry& registry) { registry.DeleteKey(kRegistrationKey); }

// No RegistrationKey may be alive here, since this opens and closes a key on the same accessor
// without consulting keyHeld. An error in reading closes the key but does not delete it, so a
// later call can try again.
std::optional<std::string> TakeOverOlderKey(platform::Registry& registry) {
    if (!registry.KeyExists(kOlderKey)) return std::nullopt;
    std::optional<std::string> path;
    registry.OpenKey(kOlderKey, false);
    try {
        if (registry.ValueExists(kOlderKeyTableValue)) path = registry.ReadString(kOlderKeyTableValue);
    } catch (...) {
        registry.CloseKey();
        throw;
    }
    registry.CloseKey();
    registry.DeleteKey(kOlderKey);
    return path;
}

}  // namespace registration
