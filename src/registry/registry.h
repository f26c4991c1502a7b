// The registry accessor: the current user's registry, worked from its root.
//
// One key at a time is open. A path that begins with a backslash starts at
// the root whatever key is open; any other is relative to the open key (or
// to the root when none is). Key and value names compare without regard to
// letter case, Cyrillic included, and keep the spelling they were created
// with. Strings are UTF-8; binary values are bytes.
//
// On Windows the keys live in the real registry under HKEY_CURRENT_USER. On
// other systems they live in one file per user,
// $XDG_CONFIG_HOME/abonix/registry.reg (~/.config when the variable is not
// set), in the text format of regedit's exports, so that Windows' regedit
// can import it: every open reads it again when it has changed since it was
// read last, every write takes an exclusive lock, reads it again, applies
// the change and replaces the file atomically, so that a second running copy
// of the program loses none of its changes and a crash never leaves a torn
// file. A registry file that is a symbolic link is followed, and writes
// change the file it names. What is not a regular file (a pipe, a device),
// or is larger than 64 MiB, is never read: it is moved aside as an
// unreadable file is, and the registry starts empty.
//
// Keys keep the Windows registry's limits: at most 512 levels below the
// root, names of at most 255 characters (value names 16,383).
//
// A failed operation raises RegistryError, with a Russian message that names
// the value or key.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "registry/registry_error.h"

namespace platform {

// A registry file that could not be read as it is written was moved aside,
// and the registry was started with what could be read of it: with
// nothing, when the file is no registry file at all, or with every setting
// but those of the lines regedit would leave out.
struct RegistryRecovery {
    std::string file;
    std::string movedTo;
    int line = 0;  // the first line that could not be read; 0 when the file was not read at all
    std::string reason;
    bool restKept = false;         // the settings of the other lines were kept
    std::size_t problemLines = 1;  // how many lines could not be read as written

    std::string Message() const;  // a Russian sentence for the user
};

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens the key at `path`, creating it (and the keys above it) when it is
    // missing and `create` is set. Returns whether it is open; when not, no
    // key is open.
    bool OpenKey(const std::string& path, bool create);
    void CloseKey();

    bool KeyExists(const std::string& path);
    // Deletes the key at `path` with every key and value below it; false when
    // there was none. The root cannot be deleted.
    bool DeleteKey(const std::string& path);

    // With no key open no value exists, and reads find nothing.
    bool ValueExists(const std::string& name);

    // A value that does not exist reads as the empty text. A value of
    // another type raises RegistryError.
    std::string ReadString(const std::string& name);
    void WriteString(const std::string& name, const std::string& value);

    // Copies the binary value into `buffer` and returns its length. A value
    // that does not exist reads as 0 bytes and leaves the buffer untouched; a
    // value of another type, or one longer than `size`, raises RegistryError.
    std::size_t ReadBinaryData(const std::string& name, void* buffer, std::size_t size);
    void WriteBinaryData(const std::string& name, const void* data, std::size_t size);

    // False when there was no such value. Writing or deleting with no key
    // open raises RegistryError.
    bool DeleteValue(const std::string& name);

    // Once: whether the registry file was found unreadable and moved aside
    // since the accessor was made. Never on Windows.
    std::optional<RegistryRecovery> TakeRecovery();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
