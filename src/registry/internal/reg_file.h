// The file that holds the registry on systems without one of their own, and
// the discipline of sharing it between running copies of the program: reads
// take no lock and see either the old or the new file, never a torn one;
// every change is made under an exclusive lock to the file's latest
// contents and lands by an atomic rename. The file is read again only when
// it is another file, or another size, or has another modification time
// than at the last reading. The folders it makes are the user's alone, and
// the temporary file is made anew for every write and never through a
// symbolic link. A registry file that is a symbolic link is followed: the
// temporary file is made beside the file the link names and replaces that
// file, so that the link stays. What is not a regular file, or is larger
// than the bound, is never read: it is moved aside as an unreadable file.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "registry/internal/reg_place.h"
#include "registry/internal/reg_text.h"
#include "registry/internal/reg_tree.h"
#include "registry/registry.h"

namespace platform::reg {

class RegFile {
public:
    // `maxBytes` bounds the file read and written.
    explicit RegFile(std::string path, std::uintmax_t maxBytes = kMaxRegFileBytes);

    // $XDG_CONFIG_HOME/abonix/registry.reg, or ~/.config/abonix/registry.reg.
    static std::string DefaultPath();
    const std::string& Path() const { return path_; }

    // The registry as the file holds it now: read again whenever the file
    // has changed since it was read last. A file that is no registry file
    // is moved aside and reads as an empty registry; one with lines that
    // regedit would leave out is moved aside too, and the registry keeps
    // what the other lines hold, written in its place.
    const Key& Tree();

    // Applies `change` to the latest contents under the lock and, when it
    // returns true, replaces the file with the result. An exception from
    // `change` leaves the file as it was.
    void Update(const std::function<bool(Key&)>& change);

    // The last time the file was moved aside, once.
    std::optional<RegistryRecovery> TakeRecovery();

    // The exclusive lock that writers hold; a lock file beside the registry,
    // since the registry file itself is replaced by every write. Only a
    // regular file serves: anything else raises RegistryError.
    class Lock {
    public:
        explicit Lock(const std::string& path);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int fd_;
    };
    Lock LockExclusive() const;

    // What tells one version of the file from another.
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    // The two halves of replacing the file, in this order, under the lock;
    // the stamp of the file written. Bytes beyond the bound raise
    // RegistryError and write nothing.
    Stamp WriteTemporary(const std::string& bytes) const;
    void MoveTemporaryIntoPlace() const;

private:
    // Why the file cannot be read, and whether the name itself is moved
    // aside rather than the file its links lead to: a link to a device is
    // the mistake, the device is not.
    struct Refusal {
        std::string reason;
        bool nameItself = false;
    };

    Stamp CurrentStamp() const;
    // The whole file, and the stamp of the very version read; nothing when
    // there is no file, or when it is refused for the reason `refusal` gets.
    std::optional<std::string> ReadBytes(Stamp& stamp, Refusal& refusal) const;
    bool Refuses(const struct stat& st, Refusal& refusal) const;
    void Load(bool locked);
    void LoadLocked();
    void Keep(Key tree, const Stamp& stamp);
    // Puts the file at `name` as it is under the first free name of
    // `name`.bad, .bad.2, ...; with `copy`, leaves it in place too, to be
    // replaced.
    void MoveAside(RegistryRecovery recovery, bool copy, const std::string& name);
    std::string Folder() const;
    // Where the registry file's links lead, and the temporary file beside it.
    std::string Target() const { return LinkTarget(path_); }
    static std::string TemporaryOf(const std::string& target) { return target + ".tmp"; }
    std::string TemporaryPath() const { return TemporaryOf(Target()); }

    std::string path_;
    std::uintmax_t maxBytes_;
    Key tree_;
    Stamp stamp_;
    bool loaded_ = false;
    std::optional<RegistryRecovery> recovery_;
};

}  // namespace platform::reg
