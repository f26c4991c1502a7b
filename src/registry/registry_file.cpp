// The registry accessor on the per-user registry file.
#include <cstring>

#include "registry/internal/reg_file.h"
#include "registry/internal/reg_limits.h"
#include "registry/internal/reg_messages.h"
#include "registry/internal/reg_path.h"
#include "registry/internal/reg_unicode.h"
#include "registry/registry.h"

namespace platform {

using reg::Key;
using reg::KeyPath;

namespace {

// The file must stay readable: names are UTF-8 without control characters.
void CheckName(const std::string& name, const std::string& what) {
    // Encoding is checked first: NotUtf8 gets only the description, and the name itself goes into
    // an error only once it is known to be valid UTF-8.
    if (!reg::IsValidUtf8(name)) throw reg::NotUtf8(what);
    if (reg::HasControlChar(name)) throw reg::BadName(name);
}

// Names are checked before the limits, because length in UTF-16 units is defined only for valid
// UTF-8.
void CheckPath(const KeyPath& path) {
    for (const std::string& name : path) CheckName(name, "Имя раздела");
    reg::CheckKeyPathLimits(path);
}

// The names of `path` as the registry spells them, as far as it has them.
KeyPath Spelled(const Key& root, const KeyPath& path) {
    KeyPath spelled;
    const Key* key = &root;
    for (const std::string& name : path) {
        // After the first missing part `key` stays null, so that part and the rest keep the
        // caller's spelling.
        key = key ? key->FindChild(name) : nullptr;
        spelled.push_back(key ? key->Name() : name);
    }
    return spelled;
}

}  // namespace

struct Registry::Impl {
    reg::RegFile file{reg::RegFile::DefaultPath()};
    // Kept as a path, not a pointer, so each use finds the key in the tree as it is then. No value
    // means no key is open; an empty path means the root is open.
    std::optional<KeyPath> openKey;

    KeyPath Resolve(const std::string& path) const { return reg::ResolveKeyPath(path, openKey ? &*openKey : nullptr); }

    // Also nullptr when the open key has since been deleted, which is why reads then find nothing
    // instead of failing.
    const Key* OpenNode() { return openKey ? file.Tree().Find(*openKey) : nullptr; }

    const reg::Value* Lookup(const std::string& name) {
        const Key* key = OpenNode();
        return key ? key->FindValue(name) : nullptr;
    }

    void Write(const std::string& name, std::uint32_t type, std::string data) {
        if (!openKey) throw reg::NoKeyOpen(reg::kWrite, name);
        CheckName(name, "Имя значения");
        reg::CheckValueNameLimit(name);
        // The callback works on the tree Update passes in and returns whether it changed anything.
        // Find, not Ensure, is used, so a key deleted meanwhile raises KeyGone and is not quietly
        // created again.
        file.Update([&](Key& root) {
            Key* key = root.Find(*openKey);
            if (!key) throw reg::KeyGone(reg::kWrite, name, *openKey);
            const reg::Value* old = key->FindValue(name);
            // An equal value reports no change. The comparison has to come before `data` is moved
            // from.
            if (old && old->type == type && old->data == data) return false;
            key->SetValue(name, type, std::move(data));
            return true;
        });
    }
};

Registry::Registry() : impl_(std::make_unique<Impl>()) {}
Registry::~Registry() = default;

bool Registry::OpenKey(const std::string& path, bool create) {
    // A relative path needs the old open key, so it is resolved before the reset. The reset
    // precedes the checks so that a refused or missing path leaves no key open.
    const KeyPath target = impl_->Resolve(path);
    impl_->openKey.reset();
    CheckPath(target);
    if (!impl_->file.Tree().Find(target)) {
        if (!create) return false;
        impl_->file.Update([&](Key& root) {
            // Asked before Ensure, which would make the answer always false. Another running copy
            // may have created the key since the test above.
            const bool missing = !root.Find(target);
            root.Ensure(target);
            return missing;
        });
    }
    // Opening "abc" where the registry has "Abc" stores "Abc", so later error messages show the
    // registry's own spelling.
    impl_->openKey = Spelled(impl_->file.Tree(), target);
    return true;
}

void Registry::CloseKey() { impl_->openKey.reset(); }

bool Registry::KeyExists(const std::string& path) { return impl_->file.Tree().Find(impl_->Resolve(path)) != nullptr; }

// The open key is not closed, even if it lies in the deleted part: reads through it then find
// nothing, and writes raise KeyGone.
bool Registry::DeleteKey(const std::string& path) {
    const KeyPath target = impl_->Resolve(path);
    if (target.empty()) throw reg::RootNotDeletable();
    if (!impl_->file.Tree().Find(target)) return false;
    bool removed = false;
    // The result is captured here because the key may have gone between the test above and the
    // update; then false is returned.
    impl_->file.Update([&](Key& root) { return removed = root.Remove(target); });
    return removed;
}

bool Registry::ValueExists(const std::string& name) { return impl_->Lookup(name) != nullptr; }

std::string Registry::ReadString(const std::string& name) {
    const reg::Value* value = impl_->Lookup(name);
    if (!value) return {};
    if (value->type != reg::kTypeString) throw reg::NotAString(name);
    return value->data;
}

void Registry::WriteString(const std::string& name, const std::string& value) {
    if (!reg::IsValidUtf8(value)) throw reg::NotUtf8("Текст значения \"" + name + "\"");
    impl_->Write(name, reg::kTypeString, value);
}

std::size_t Registry::ReadBinaryData(const std::string& name, void* buffer, std::size_t size) {
    const reg::Value* value = impl_->Lookup(name);
    if (!value) return 0;
    if (value->type != reg::kTypeBinary) throw reg::NotBinary(name);
    if (value->data.size() > size) throw reg::TooLong(name, value->data.size(), size);
    // An empty value skips the copy, so `buffer` may be null in that case. The size test above has
    // to come first, as memcpy checks nothing.
    if (!value->data.empty()) std::memcpy(buffer, value->data.data(), value->data.size());
    return value->data.size();
}

void Registry::WriteBinaryData(const std::string& name, const void* data, std::size_t size) {
    impl_->Write(name, reg::kTypeBinary, std::string(static_cast<const char*>(data), size));
}

bool Registry::DeleteValue(const std::string& name) {
    if (!impl_->openKey) throw reg::NoKeyOpen(reg::kDelete, name);
    const Key* key = impl_->OpenNode();
    // Only a missing value ends here. When the key itself is gone, control goes on to the update,
    // whose callback raises KeyGone.
    if (key && !key->FindValue(name)) return false;
    bool removed = false;
    impl_->file.Update([&](Key& root) {
        Key* node = root.Find(*impl_->openKey);
        if (!node) throw reg::KeyGone(reg::kDelete, name, *impl_->openKey);
        return removed = node->RemoveValue(name);
    });
    return removed;
}

std::optional<RegistryRecovery> Registry::TakeRecovery() {
    // Called for its effect on `file`, with the result dropped, so that a recovery is noticed even
    // if nothing has been read yet.
    impl_->file.Tree();
    return impl_->file.TakeRecovery();
}

}  // namespace platform
