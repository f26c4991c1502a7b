/*
 * Looks up, adds and removes the keys and values of a registry tree. Names are matched by
 * NamesEqual through one linear search, FindByName, which the single-level methods share. The path
 * methods take one step per name: Find stops at the first missing key, Ensure creates what is
 * missing, and Remove finds the parent and has it drop the child.
 */
#include "platform/reg_tree.h"

#include <algorithm>

#include "platform/reg_unicode.h"

namespace platform::reg {

namespace {

// `nameOf` lets one search serve both keys, whose name is behind a method, and values, whose name
// is a field.
template <typename Items, typename NameOf>
auto FindByName(Items& items, std::string_view name, NameOf nameOf) {
    return std::find_if(items.begin(), items.end(),
                        [&](const auto& item) { return NamesEqual(nameOf(item), name); });
}

const std::string& KeyName(const Key& key) { return key.Name(); }
const std::string& ValueName(const Value& value) { return value.name; }

}  // namespace

Key* Key::FindChild(std::string_view name) {
    const auto it = FindByName(children_, name, KeyName);
    return it == children_.end() ? nullptr : &*it;
}

const Key* Key::FindChild(std::string_view name) const {
    const auto it = FindByName(children_, name, KeyName);
    return it == children_.end() ? nullptr : &*it;
}

Key& Key::EnsureChild(std::string_view name) {
    // An existing child keeps the spelling it was created with, even if `name` is written
    // differently but compares equal.
    if (Key* child = FindChild(name)) return *child;
    return children_.emplace_back(std::string(name));
}

bool Key::RemoveChild(std::string_view name) {
    const auto it = FindByName(children_, name, KeyName);
    if (it == children_.end()) return false;
    children_.erase(it);
    return true;
}

Key* Key::Find(const KeyPath& path) {
    Key* key = this;
    for (const std::string& name : path) {
        key = key->FindChild(name);
        if (!key) return nullptr;
    }
    return key;
}

const Key* Key::Find(const KeyPath& path) const {
    const Key* key = this;
    for (const std::string& name : path) {
        key = key->FindChild(name);
        if (!key) return nullptr;
    }
    return key;
}

// An empty path returns this key itself.
Key& Key::Ensure(const KeyPath& path) {
    Key* key = this;
    for (const std::string& name : path) key = &key->EnsureChild(name);
    return *key;
}

bool Key::Remove(const KeyPath& path) {
    // A key cannot remove itself, as it does not know its parent. For the path A, B, C the code
    // below finds A\B and removes C from it with its whole subtree; if A\B is missing it returns
    // false and creates nothing.
    if (path.empty()) return false;
    Key* parent = Find(KeyPath(path.begin(), path.end() - 1));
    return parent && parent->RemoveChild(path.back());
}

const Value* Key::FindValue(std::string_view name) const {
    const auto it = FindByName(values_, name, ValueName);
    return it == values_.end() ? nullptr : &*it;
}

void Key::SetValue(std::string_view name, std::uint32_t type, std::string data) {
    const auto it = FindByName(values_, name, ValueName);
    if (it == values_.end()) {
        values_.push_back(Value{std::string(name), type, std::move(data)});
        return;
    }
    // Only type and data change, so a value set again keeps its place in the order and its first
    // spelling.
    it->type = type;
    it->data = std::move(data);
}

bool Key::RemoveValue(std::string_view name) {
    const auto it = FindByName(values_, name, ValueName);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

}  // namespace platform::reg
