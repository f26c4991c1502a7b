// The registry held in memory: a tree of keys, each with its named values.
// Names keep the spelling they were created with and are looked up without
// regard to letter case; keys and values keep the order they were added in.
// Each key finds a child or a value by name in constant time, so that a key
// with many thousands of children reads and opens in linear time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::reg {

// Value types, numbered as in the Windows registry and in regedit's files.
inline constexpr std::uint32_t kTypeString = 1;  // REG_SZ
inline constexpr std::uint32_t kTypeBinary = 3;  // REG_BINARY
inline constexpr std::uint32_t kTypeDword = 4;   // REG_DWORD

struct Value {
    std::string name;  // empty for a key's default value
    std::uint32_t type = kTypeString;
    std::string data;  // UTF-8 text for a string, the raw bytes for any other type
};

using KeyPath = std::vector<std::string>;

class Key {
public:
    explicit Key(std::string name = {}) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const std::vector<Key>& Children() const { return children_; }
    const std::vector<Value>& Values() const { return values_; }

    Key* FindChild(std::string_view name);
    const Key* FindChild(std::string_view name) const;
    Key& EnsureChild(std::string_view name);
    bool RemoveChild(std::string_view name);

    // The key at `path` below this one; nullptr when a part is missing.
    Key* Find(const KeyPath& path);
    const Key* Find(const KeyPath& path) const;
    Key& Ensure(const KeyPath& path);
    // Removes the key at `path` with everything below it; false when missing.
    bool Remove(const KeyPath& path);

    const Value* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, std::uint32_t type, std::string data);
    bool RemoveValue(std::string_view name);

private:
    // Positions in children_ and values_ by folded name (FoldedName).
    using Index = std::unordered_map<std::string, std::size_t>;

    std::string name_;
    std::vector<Key> children_;
    std::vector<Value> values_;
    Index childAt_;
    Index valueAt_;
};

}  // namespace platform::reg
