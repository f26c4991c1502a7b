/*
 * Keeps two structures in step within a key: vectors that hold the children and values, and hash
 * maps that give each folded name's position in them. Adding records the next free position and
 * appends; removing closes the gap and renumbers what follows. The path methods walk down one name
 * at a time through the single-child methods. Pointers and references handed out point into the
 * vectors, so adding or removing a sibling can invalidate them.
 */
#include "registry/internal/reg_tree.h"

#include "registry/internal/reg_unicode.h"

namespace platform::reg {

namespace {

// The position of `name` in `index`, or `none`.
std::size_t Lookup(const std::unordered_map<std::string, std::size_t>& index, std::string_view name, std::size_t none) {
    // Callers pass the size of their vector as `none`, a number no stored position can equal.
    const auto it = index.find(FoldedName(name));
    return it == index.end() ? none : it->second;
}

// After an erase at `from` the items from there on have moved one place down.
template <typename Items, typename NameOf>
void Reindex(std::unordered_map<std::string, std::size_t>& index, const Items& items, std::size_t from, NameOf nameOf) {
    // The erased name must already be out of the index, so this only overwrites entries. With A,
    // B, C, D at 0 to 3, erasing B at 1 sets C to 1 and D to 2.
    for (std::size_t i = from; i < items.size(); ++i) index[FoldedName(nameOf(items[i]))] = i;
}

const std::string& KeyName(const Key& key) { return key.Name(); }
const std::string& ValueName(const Value& value) { return value.name; }

}  // namespace

Key* Key::FindChild(std::string_view name) {
    const std::size_t at = Lookup(childAt_, name, children_.size());
    return at == children_.size() ? nullptr : &children_[at];
}

const Key* Key::FindChild(std::string_view name) const {
    const std::size_t at = Lookup(childAt_, name, children_.size());
    return at == children_.size() ? nullptr : &children_[at];
}

Key& Key::EnsureChild(std::string_view name) {
    // The size before the append is the position the new child will take, so one hash lookup both
    // searches and records.
    const auto [it, added] = childAt_.try_emplace(FoldedName(name), children_.size());
    if (!added) return children_[it->second];
    return children_.emplace_back(std::string(name));
}

bool Key::RemoveChild(std::string_view name) {
    const auto it = childAt_.find(FoldedName(name));
    if (it == childAt_.end()) return false;
    // The position is copied out first, since erasing the entry invalidates `it`.
    const std::size_t at = it->second;
    childAt_.erase(it);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
    Reindex(childAt_, children_, at, KeyName);
    return true;
}

Key* Key::Find(const KeyPath& path) {
    // An empty path yields this key itself.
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

Key& Key::Ensure(const KeyPath& path) {
    Key* key = this;
    // The pointer stays good while descending: EnsureChild grows the vector inside `key`, not the
    // one that holds `key`.
    for (const std::string& name : path) key = &key->EnsureChild(name);
    return *key;
}

bool Key::Remove(const KeyPath& path) {
    // An empty path means this key, which cannot remove itself, and end() - 1 below needs at least
    // one part.
    if (path.empty()) return false;
    Key* parent = Find(KeyPath(path.begin(), path.end() - 1));
    return parent && parent->RemoveChild(path.back());
}

const Value* Key::FindValue(std::string_view name) const {
    const std::size_t at = Lookup(valueAt_, name, values_.size());
    return at == values_.size() ? nullptr : &values_[at];
}

void Key::SetValue(std::string_view name, std::uint32_t type, std::string data) {
    const auto [it, added] = valueAt_.try_emplace(FoldedName(name), values_.size());
    if (added) {
        values_.push_back(Value{std::string(name), type, std::move(data)});
        return;
    }
    // An existing value keeps its place and its first spelling; only type and data are replaced.
    Value& value = values_[it->second];
    value.type = type;
    value.data = std::move(data);
}

bool Key::RemoveValue(std::string_view name) {
    const auto it = valueAt_.find(FoldedName(name));
    if (it == valueAt_.end()) return false;
    const std::size_t at = it->second;
    valueAt_.erase(it);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
    Reindex(valueAt_, values_, at, ValueName);
    return true;
}

}  // namespace platform::reg
