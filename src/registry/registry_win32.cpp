// The registry accessor on the Windows registry, under HKEY_CURRENT_USER.
#include <windows.h>

#include <cstring>
#include <vector>

#include "registry/internal/reg_limits.h"
#include "registry/internal/reg_messages.h"
#include "registry/internal/reg_path.h"
#include "registry/internal/reg_unicode.h"
#include "registry/registry.h"

namespace platform {

using reg::KeyPath;

namespace {

// wchar_t is 16 bits on Windows, so each unit maps to one character. Broken UTF-8 would become
// U+FFFD and name something else, which is why OpenKey, Set and WriteString check their text
// first.
std::wstring Wide(const std::string& utf8) {
    const std::u16string units = reg::Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

// Separators go only between names: "Software" and "App" give Software\App. An empty path gives an
// empty string, meaning HKEY_CURRENT_USER itself.
std::wstring WidePath(const KeyPath& path) {
    std::wstring wide;
    for (const std::string& name : path) {
        if (!wide.empty()) wide += L'\\';
        wide += Wide(name);
    }
    return wide;
}

void CheckUtf8(const std::string& text, const std::string& what) {
    if (!reg::IsValidUtf8(text)) throw reg::NotUtf8(what);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A value as the registry holds it.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

}  // namespace

// Owns the open handle. `path` means something only while `key` is set; Close clears both
// together, and OpenKey sets both together after success.
struct Registry::Impl {
    HKEY key = nullptr;
    KeyPath path;

    ~Impl() { Close(); }

    // May be called repeatedly, as the handle is set to null after closing.
    void Close() {
        if (key) RegCloseKey(key);
        key = nullptr;
        path.clear();
    }

    // The null test on `key`, not an empty `path`, tells that nothing is open, since the open root
    // has an empty path too.
    KeyPath Resolve(const std::string& text) const { return reg::ResolveKeyPath(text, key ? &path : nullptr); }

    // Words for error messages; callers have already made sure that a key is open, so `path` is
    // current.
    std::string ValueIn(const std::string& name) const {
        return "значение " + Quoted(name) + " раздела " + Quoted(reg::ShowKeyPath(path));
    }

    // The value's type and bytes; false when there is none (or no key open,
    // or the open key was deleted meanwhile).
    bool Query(const std::string& name, RawValue& value) const {
        if (!key) return false;
        const std::wstring wide = Wide(name);
        // The first call asks only for the size, the second fetches the bytes. Another program may
        // change the value in between, so growth starts the round again and deletion counts as no
        // value.
        for (;;) {
            DWORD size = 0;
            LONG rc = RegQueryValueExW(key, wide.c_str(), nullptr, &value.type, nullptr, &size);
            if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED) return false;
            if (rc != ERROR_SUCCESS) throw reg::SystemFailure("прочитать", ValueIn(name), static_cast<int>(rc));
            value.bytes.resize(size);
            // The type is read again with the bytes, so the two belong together even if the value
            // was replaced after the first call.
            rc = RegQueryValueExW(key, wide.c_str(), nullptr, &value.type, value.bytes.data(), &size);
            if (rc == ERROR_MORE_DATA) continue;  // it grew between the two calls
            if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED) return false;
            if (rc != ERROR_SUCCESS) throw reg::SystemFailure("прочитать", ValueIn(name), static_cast<int>(rc));
            // The value may have shrunk: with 10 bytes announced and 6 delivered, the 4 left over
            // are cut off.
            value.bytes.resize(size);
            return true;
        }
    }

    // `size` is in bytes, and for REG_SZ it has to include the terminating NUL. Unlike Query, a
    // deleted key is an error here, because the data would be lost without notice.
    void Set(const std::string& name, DWORD type, const void* data, std::size_t size) {
        if (!key) throw reg::NoKeyOpen(reg::kWrite, name);
        CheckUtf8(name, "Имя значения");
        const LONG rc =
            RegSetValueExW(key, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        if (rc == ERROR_KEY_DELETED) throw reg::KeyGone(reg::kWrite, name, path);
        if (rc != ERROR_SUCCESS) throw reg::SystemFailure("записать", ValueIn(name), static_cast<int>(rc));
    }
};

Registry::Registry() : impl_(std::make_unique<Impl>()) {}
Registry::~Registry() = default;

bool Registry::OpenKey(const std::string& path, bool create) {
    // Resolved before Close, which clears the path a relative one builds on. From Close on, any
    // failure leaves no key open.
    const KeyPath target = impl_->Resolve(path);
    impl_->Close();
    for (const std::string& name : target) CheckUtf8(name, "Имя раздела");
    reg::CheckKeyPathLimits(target);  // Windows refuses them too, but says less
    const std::wstring wide = WidePath(target);
    HKEY opened = nullptr;
    // RegCreateKeyExW also opens a key that exists and creates missing parents, so one call covers
    // both cases. Read and write access are asked for together because the same handle serves all
    // later value calls.
    const LONG rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_READ | KEY_WRITE, nullptr, &opened, nullptr)
                           : RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
    // Only a plain open treats a missing key as an ordinary answer; other failures, such as denied
    // access, raise an error.
    if (rc == ERROR_FILE_NOT_FOUND && !create) return false;
    if (rc != ERROR_SUCCESS) {
        throw reg::SystemFailure(create ? "создать раздел" : "открыть раздел", Quoted(reg::ShowKeyPath(target)),
                                 static_cast<int>(rc));
    }
    impl_->key = opened;
    impl_->path = target;
    return true;
}

void Registry::CloseKey() { impl_->Close(); }

bool Registry::KeyExists(const std::string& path) {
    // A handle of its own, so the open key is left as it is. It is closed only on success, when
    // there is one to close.
    HKEY probe = nullptr;
    const LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, WidePath(impl_->Resolve(path)).c_str(), 0, KEY_READ, &probe);
    if (rc == ERROR_SUCCESS) RegCloseKey(probe);
    return rc == ERROR_SUCCESS || rc == ERROR_ACCESS_DENIED;  // a key we may not read exists too
}

bool Registry::DeleteKey(const std::string& path) {
    const KeyPath target = impl_->Resolve(path);
    // An empty path would aim RegDeleteTreeW at HKEY_CURRENT_USER itself, so it has to be refused
    // before the call.
    if (target.empty()) throw reg::RootNotDeletable();
    const LONG rc = RegDeleteTreeW(HKEY_CURRENT_USER, WidePath(target).c_str());
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) {
        throw reg::SystemFailure("удалить раздел", Quoted(reg::ShowKeyPath(target)), static_cast<int>(rc));
    }
    return true;
}

// Any type counts, and the bytes are fetched and dropped.
bool Registry::ValueExists(const std::string& name) {
    RawValue value;
    return impl_->Query(name, value);
}

std::string Registry::ReadString(const std::string& name) {
    RawValue value;
    if (!impl_->Query(name, value)) return {};
    // Only plain REG_SZ is taken; REG_EXPAND_SZ raises the error too.
    if (value.type != REG_SZ) throw reg::NotAString(name);
    // An odd last byte is dropped: 7 bytes give 3 units. The registry does not guarantee a
    // terminator, so trailing NULs are stripped below, however many there are, and none is
    // required.
    std::u16string units(value.bytes.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), value.bytes.data(), units.size() * 2);
    while (!units.empty() && units.back() == u'\0') units.pop_back();
    std::string text;
    // A lone surrogate raises an error, and the part converted so far is not returned.
    if (!reg::Utf16ToUtf8(units, text)) {
        throw RegistryError("Значение реестра " + Quoted(name) + " содержит испорченный символ UTF-16");
    }
    return text;
}

void Registry::WriteString(const std::string& name, const std::string& value) {
    CheckUtf8(value, "Текст значения " + Quoted(name));
    const std::wstring wide = Wide(value);
    // The terminator is counted: two letters take (2 + 1) * 2 = 6 bytes, and an empty text still
    // takes 2.
    impl_->Set(name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

std::size_t Registry::ReadBinaryData(const std::string& name, void* buffer, std::size_t size) {
    RawValue value;
    if (!impl_->Query(name, value)) return 0;
    if (value.type != REG_BINARY) throw reg::NotBinary(name);
    // Checked before the copy, so a value that is too long leaves the buffer untouched.
    if (value.bytes.size() > size) throw reg::TooLong(name, value.bytes.size(), size);
    if (!value.bytes.empty()) std::memcpy(buffer, value.bytes.data(), value.bytes.size());
    return value.bytes.size();
}

void Registry::WriteBinaryData(const std::string& name, const void* data, std::size_t size) {
    impl_->Set(name, REG_BINARY, data, size);
}

bool Registry::DeleteValue(const std::string& name) {
    if (!impl_->key) throw reg::NoKeyOpen(reg::kDelete, name);
    const LONG rc = RegDeleteValueW(impl_->key, Wide(name).c_str());
    // A missing value is an ordinary false, but a deleted key raises KeyGone, so the caller can
    // tell the two apart.
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc == ERROR_KEY_DELETED) throw reg::KeyGone(reg::kDelete, name, impl_->path);
    if (rc != ERROR_SUCCESS) throw reg::SystemFailure("удалить", impl_->ValueIn(name), static_cast<int>(rc));
    return true;
}

std::optional<RegistryRecovery> Registry::TakeRecovery() { return std::nullopt; }

}  // namespace platform
