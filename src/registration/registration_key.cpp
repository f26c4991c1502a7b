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
struct TStoredRegistration {
    std::optional<std::string> version;
    std::optional<std::vector<std::uint8_t>> block;
    std::optional<std::string> streets;

    static TStoredRegistration Read(platform::Registry& reg) {
        TStoredRegistration r;
        try {
            if (reg.ValueExists(kValueVersion)) r.version = reg.ReadString(kValueVersion);
            if (reg.ValueExists(kValueStreet)) r.streets = reg.ReadString(kValueStreet);
            if (reg.ValueExists(kValueIDBase)) {
                std::vector<std::uint8_t> bytes(TBaseInfo::kSize);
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

TRegistrationKey::TRegistrationKey(platform::Registry& registry, TOpening opening) : registry_(registry) {
    if (keyHeld) throw std::logic_error("Раздел реестра программы уже открыт");
    open_ = registry_.OpenKey(kRegistrationKey, opening == okCreate);
    keyHeld = true;
}

TRegistrationKey::~TRegistrationKey() {
    registry_.CloseKey();
    keyHeld = false;
}

bool TRegistrationKey::HoldsCurrentVersion() {
    return registry_.ValueExists(kValueVersion) && registry_.ReadString(kValueVersion) == kRegistrationVersion;
}

bool TRegistrationKey::ReadBlock(TBaseInfo& info) {
    if (!registry_.ValueExists(kValueIDBase)) return false;
    TBaseInfo::Bytes block{};
    std::size_t size = 0;
    try {
        size = registry_.ReadBinaryData(kValueIDBase, block.data(), block.size());
    } catch (const platform::RegistryError&) {
        return false;
    }
    if (size != TBaseInfo::kSize) return false;
    info.Raw() = block;
    return true;
}

void TRegistrationKey::WriteBlock(const TBaseInfo& info) {
    registry_.WriteBinaryData(kValueIDBase, info.Raw().data(), TBaseInfo::kSize);
}

std::optional<std::vector<std::string>> TRegistrationKey::ReadStreets() {
    if (!registry_.ValueExists(kValueStreet)) return std::nullopt;
    std::string utf8;
    try {
        utf8 = registry_.ReadString(kValueStreet);
    } catch (const platform::RegistryError&) {
        return std::nullopt;
    }
    const auto win = text::Utf8ToCp1251(utf8);
    if (!win) return std::nullopt;
    return FromCommaText(*win);
}

void TRegistrationKey::WriteRegistration(const TBaseInfo& info, const std::vector<std::string>& streets) {
    const std::string commaText = text::Cp1251ToUtf8(ToCommaText(streets));
    const TStoredRegistration before = TStoredRegistration::Read(registry_);
    try {
        registry_.WriteString(kValueVersion, kRegistrationVersion);
        WriteBlock(info);
        registry_.WriteString(kValueStreet, commaText);
    } catch (...) {
        before.PutBack(registry_);
        throw;
    }
}

bool TRegistrationKey::HoldsOptions() { return registry_.ValueExists(kValueOption); }

std::optional<TOptions> TRegistrationKey::ReadOptions() {
    TOptions stored;
    std::size_t size = 0;
    try {
        size = registry_.ReadBinaryData(kValueOption, stored.Raw().data(), TOptions::kSize);
    } catch (const platform::RegistryError&) {
        return std::nullopt;
    }
    if (size != TOptions::kSize || !stored.Restorable()) return std::nullopt;
    return stored;
}

void TRegistrationKey::WriteOptions(const TOptions& options) {
    registry_.WriteBinaryData(kValueOption, options.Raw().data(), TOptions::kSize);
}

void TRegistrationKey::RemoveOptions() {
    if (registry_.ValueExists(kValueOption)) registry_.DeleteValue(kValueOption);
}

bool TRegistrationKey::HoldsSearchAsTyped() { return registry_.ValueExists(kValueSearchAsTyped); }

std::optional<bool> TRegistrationKey::ReadSearchAsTyped() {
    std::uint8_t stored = 0;
    std::size_t size = 0;
    try {
        size = registry_.ReadBinaryData(kValueSearchAsTyped, &stored, 1);  // a longer value raises
    } catch (const platform::RegistryError&) {
        return std::nullopt;
    }
    if (size != 1 || stored > 1) return std::nullopt;
    return stored == 1;
}

void TRegistrationKey::WriteSearchAsTyped(bool on) {
    const std::uint8_t byte = on ? 1 : 0;
    registry_.WriteBinaryData(kValueSearchAsTyped, &byte, 1);
}

void TRegistrationKey::RemoveSearchAsTyped() {
    if (registry_.ValueExists(kValueSearchAsTyped)) registry_.DeleteValue(kValueSearchAsTyped);
}

std::optional<platform::RegistryRecovery> TakeRecovery(platform::Registry& registry) {
    registry.KeyExists(kRegistrationKey);  // the first look at a key reads the file
    return registry.TakeRecovery();
}

void ForgetRegistration(platform::Registry& registry) { registry.DeleteKey(kRegistrationKey); }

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
