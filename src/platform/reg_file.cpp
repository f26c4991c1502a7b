/*
 * Keeps a registry tree in memory in step with a text file that several processes may change. Tree
 * reads the file again when its stamp differs from the one last loaded. Update takes an exclusive
 * lock, loads the latest version, changes a copy, writes that to a temporary file and renames it
 * over the old one. A file that cannot be parsed is moved aside under the same lock, an empty tree
 * takes its place, and the event is kept for TakeRecovery.
 */
#include "platform/reg_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/reg_messages.h"

namespace platform::reg {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void FailOnFile(const std::string& action, const std::string& path, int code) {
    throw SystemFailure(action, Quoted(path), code);
}

// An unset or empty HOME falls back to the user database, and then to the current folder.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return ".";
}

// Nanoseconds tell apart two saves within one second: 2 s and 5 ns give 2000000005.
long long ModifiedNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

// lstat does not follow links, so a dangling link counts as a name already taken.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) FailOnFile("записать файл", path, put < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace

RegFile::RegFile(std::string path) : path_(std::move(path)) {}

// With HOME=/home/u and no XDG_CONFIG_HOME this gives /home/u/.config/abonix/registry.reg.
std::string RegFile::DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path here.
    const std::string base = (config && *config == '/') ? config : HomeFolder() + "/.config";
    return base + "/abonix/registry.reg";
}

std::string RegFile::Folder() const {
    return std::filesystem::path(path_).parent_path().string();
}

// The reference is to tree_ itself, whose contents a later load or Update replaces.
const Key& RegFile::Tree() {
    if (!loaded_ || CurrentStamp() != stamp_) Load(false);
    return tree_;
}

void RegFile::Reload() { Load(false); }

RegFile::Stamp RegFile::CurrentStamp() const {
    struct stat st {};
    // A failed stat gives the same stamp ReadBytes sets for a missing file, so an absent file is
    // not loaded anew on each call.
    if (::stat(path_.c_str(), &st) != 0) return Stamp{};
    return Stamp{true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};
}

// The whole file, and the stamp of the very version read; nothing when there
// is no file.
std::optional<std::string> RegFile::ReadBytes(Stamp& stamp) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            stamp = Stamp{};
            return std::nullopt;
        }
        FailOnFile("прочитать файл", path_, errno);
    }
    struct stat st {};
    // Asks the open descriptor, not the path: a rename may put another file there meanwhile, and
    // the stamp must belong to the bytes read.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        FailOnFile("прочитать файл", path_, code);
    }
    stamp = Stamp{true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        // A 100-byte file fills the buffer on the first read; it grows to 4196 so that the next
        // read can report the end, and is then cut back to 100.
        if (done == bytes.size()) bytes.resize(done + 4096);  // the file may have grown
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int code = errno;
            ::close(fd);
            FailOnFile("прочитать файл", path_, code);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

// locked says that the caller already holds the lock from LockExclusive.
void RegFile::Load(bool locked) {
    Stamp stamp;
    const std::optional<std::string> bytes = ReadBytes(stamp);
    try {
        tree_ = bytes ? ParseRegText(DecodeRegBytes(*bytes)) : Key{};
    } catch (const RegSyntaxError& why) {
        if (!locked) {
            // Under the lock, in case another copy has just dealt with it.
            const Lock lock = LockExclusive();
            // Passing true keeps a second parse failure from locking again: flock through a newly
            // opened descriptor would wait for the lock held here, without end.
            Load(true);
            return;
        }
        MoveAside(why);
        tree_ = Key{};
        // The stamp from ReadBytes belongs to the file just moved away; the path now normally has
        // none.
        stamp = CurrentStamp();
    }
    // A throw above skips this, so the old stamp stays and the next Tree tries again.
    stamp_ = stamp;
    loaded_ = true;
}

// Renames the unreadable file to the first free name of registry.reg.bad,
// registry.reg.bad.2, ..., so that older ones are kept too.
void RegFile::MoveAside(const RegSyntaxError& why) {
    std::string target = path_ + ".bad";
    // rename would silently replace an existing target. With .bad and .bad.2 taken, the file goes
    // to .bad.3.
    for (int n = 2; Exists(target); ++n) target = path_ + ".bad." + std::to_string(n);
    if (::rename(path_.c_str(), target.c_str()) != 0) {
        FailOnFile("переименовать испорченный файл", path_, errno);
    }
    recovery_ = RegistryRecovery{path_, target, why.Line(), why.Reason()};
}

std::optional<RegistryRecovery> RegFile::TakeRecovery() {
    std::optional<RegistryRecovery> taken;
    // Swapping empties recovery_, so each recovery is handed out once; moving from an optional
    // would leave it engaged.
    taken.swap(recovery_);
    return taken;
}

RegFile::Lock::Lock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) FailOnFile("открыть файл блокировки", path, errno);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // Saved before close can change errno. The destructor does not run when a constructor
        // throws, so the descriptor is closed here.
        const int code = errno;
        ::close(fd_);
        FailOnFile("заблокировать файл", path, code);
    }
}

RegFile::Lock::~Lock() { ::close(fd_); }  // closing releases the lock

RegFile::Lock RegFile::LockExclusive() const {
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    if (ec) FailOnFile("создать папку", Folder(), ec.value());
    // The lock has a file of its own because each save replaces the registry file, and a lock on
    // that would stay with the old one.
    return Lock(path_ + ".lock");
}

void RegFile::WriteTemporary(const std::string& text) const {
    const std::string temporary = TemporaryPath();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) FailOnFile("создать файл", temporary, errno);
    try {
        WriteAll(fd, text, temporary);
        // The contents must be on disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        if (::fsync(fd) != 0) FailOnFile("сохранить на диск файл", temporary, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0) FailOnFile("записать файл", temporary, errno);
}

void RegFile::MoveTemporaryIntoPlace() const {
    if (::rename(TemporaryPath().c_str(), path_.c_str()) != 0) {
        FailOnFile("заменить файл", path_, errno);
    }
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures here are passed over: the new file is already in place under its name.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Loading under the lock keeps another process's last save from being overwritten. When change
// returns false nothing is written, and when it or the writing throws, tree_ keeps the loaded
// state.
void RegFile::Update(const std::function<bool(Key&)>& change) {
    const Lock lock = LockExclusive();
    Load(true);
    Key next = tree_;
    if (!change(next)) return;
    WriteTemporary(FormatRegText(next));
    MoveTemporaryIntoPlace();
    tree_ = std::move(next);
    // Taken while the lock is held, so the next Tree does not read back what was just written.
    stamp_ = CurrentStamp();
}

}  // namespace platform::reg
