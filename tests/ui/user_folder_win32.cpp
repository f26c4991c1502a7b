// The test's registry on Windows: a fresh key below
// HKEY_CURRENT_USER\Software\Abonix tests that the process takes for
// HKEY_CURRENT_USER itself (RegOverridePredefKey) while the folder lives.
// Every handle opened from HKEY_CURRENT_USER meanwhile, the program's and
// Qt's alike, opens below it; the key goes with the folder.
#include <windows.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "user_folder.h"

namespace uitest {

namespace {

const std::wstring kTestsKey = L"Software\\Abonix tests";

void Check(LONG rc, const char* what) {
    if (rc != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rc));
}

std::string Hex(const BYTE* bytes, DWORD size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (DWORD i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string out(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

// The key's values, then its subkeys, each sorted by name, one line each.
void Dump(HKEY key, const std::string& path, std::string& out) {
    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxValueName = 0, maxValue = 0;
    Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxValueName,
                           &maxValue, nullptr, nullptr),
          "RegQueryInfoKeyW");
    std::vector<std::string> valueLines;
    for (DWORD i = 0; i < values; ++i) {
        std::wstring name(maxValueName + 1, L'\0');
        std::vector<BYTE> data(maxValue + 1);
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        Check(RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize), "RegEnumValueW");
        name.resize(nameSize);
        valueLines.push_back(path + " " + Utf8(name) + " " + std::to_string(type) + " " + Hex(data.data(), dataSize));
    }
    std::sort(valueLines.begin(), valueLines.end());
    for (const auto& line : valueLines) out += line + "\n";

    std::vector<std::wstring> names;
    for (DWORD i = 0; i < subkeys; ++i) {
        std::wstring name(maxSubkey + 1, L'\0');
        DWORD nameSize = static_cast<DWORD>(name.size());
        Check(RegEnumKeyExW(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr), "RegEnumKeyExW");
        name.resize(nameSize);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        HKEY sub = nullptr;
        Check(RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &sub), "RegOpenKeyExW");
        const std::string subPath = path + "\\" + Utf8(name);
        out += subPath + "\n";
        Dump(sub, subPath, out);
        RegCloseKey(sub);
    }
}

// Windows makes these for every user; the shell makes them itself, empty,
// where they are missing (Wine's does so when a file dialog asks for the
// user's folders), which would pass for something the program wrote.
void AddWhatEveryUserHas(HKEY root) {
    for (const wchar_t* path : {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"}) {
        HKEY key = nullptr;
        Check(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              "RegCreateKeyExW");
        RegCloseKey(key);
    }
}

}  // namespace

struct UserFolder::UserRegistry {
    std::wstring name;  // below the real HKEY_CURRENT_USER
    HKEY key = nullptr;
};

UserFolder::UserFolder() : registry_(std::make_unique<UserRegistry>()) {
    registry_->name = kTestsKey + L"\\" + std::to_wstring(std::random_device{}());
    Check(RegCreateKeyExW(HKEY_CURRENT_USER, registry_->name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &registry_->key, nullptr),
          "RegCreateKeyExW");
    AddWhatEveryUserHas(registry_->key);
    Check(RegOverridePredefKey(HKEY_CURRENT_USER, registry_->key), "RegOverridePredefKey");
}

UserFolder::~UserFolder() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(registry_->key);
    // The key above stays: tests running beside this one keep theirs in it.
    RegDeleteTreeW(HKEY_CURRENT_USER, registry_->name.c_str());
}

std::string UserFolder::Table(const std::string& name) const {
    std::string path = dir_.File(name);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

void UserFolder::ClearRegistry() {
    const LONG rc = RegDeleteTreeW(registry_->key, nullptr);
    if (rc != ERROR_FILE_NOT_FOUND) Check(rc, "RegDeleteTreeW");
    AddWhatEveryUserHas(registry_->key);
}

std::string UserFolder::RegistryContents() const {
    std::string out;
    Dump(registry_->key, "", out);
    return out;
}

}  // namespace uitest
