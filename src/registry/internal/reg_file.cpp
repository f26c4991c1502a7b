#include "registry/internal/reg_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "registry/internal/reg_messages.h"

namespace platform::reg {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void FailOnFile(const std::string& action, const std::string& path, int code) {
    throw SystemFailure(action, Quoted(path), code);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return ".";
}

long long ModifiedNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Makes the folder and those above it that are missing, each for the user
// alone, as the XDG rules ask of the folders below the config home.
void MakeFolders(const std::string& folder) {
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        struct stat st {};
        if (!part.empty() && ::stat(part.c_str(), &st) != 0) {
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) FailOnFile("создать папку", part, errno);
        }
        if (end == std::string::npos) return;
    }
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

RegFile::RegFile(std::string path, std::uintmax_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

std::string RegFile::DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path here.
    const std::string base = (config && *config == '/') ? config : HomeFolder() + "/.config";
    return base + "/abonix/registry.reg";
}

std::string RegFile::Folder() const { return std::filesystem::path(path_).parent_path().string(); }

const Key& RegFile::Tree() {
    if (!loaded_ || CurrentStamp() != stamp_) Load(false);
    return tree_;
}

RegFile::Stamp RegFile::CurrentStamp() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return Stamp{};
    return Stamp{true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};
}

std::optional<std::string> RegFile::ReadBytes(Stamp& stamp, Refusal& refusal) const {
    stamp = Stamp{};
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        FailOnFile("прочитать файл", path_, errno);
    }
    // Looked at before the file is opened, since opening a device may itself
    // do something, and again after, since the file may be swapped between.
    if (Refuses(st, refusal)) return std::nullopt;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        FailOnFile("прочитать файл", path_, errno);
    }
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        FailOnFile("прочитать файл", path_, code);
    }
    if (Refuses(st, refusal)) {
        ::close(fd);
        return std::nullopt;
    }
    stamp = Stamp{true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > maxBytes_) break;
            bytes.resize(done + 4096);  // the file may have grown
        }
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
    if (done > maxBytes_) {
        refusal = Refusal{TooLargeReason(done, maxBytes_), false};
        return std::nullopt;
    }
    bytes.resize(done);
    return bytes;
}

bool RegFile::Refuses(const struct stat& st, Refusal& refusal) const {
    // A folder is nobody's slip of the hand: it stays, and the error says so.
    if (S_ISDIR(st.st_mode)) FailOnFile("прочитать файл", path_, EISDIR);
    if (!S_ISREG(st.st_mode)) {
        refusal = Refusal{NotAFileReason(path_, st), true};
        return true;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes_) {
        refusal = Refusal{TooLargeReason(static_cast<std::uintmax_t>(st.st_size), maxBytes_), false};
        return true;
    }
    return false;
}

void RegFile::Load(bool locked) {
    Stamp stamp;
    Refusal refusal;
    const std::optional<std::string> bytes = ReadBytes(stamp, refusal);
    if (!refusal.reason.empty()) {
        if (!locked) return LoadLocked();
        MoveAside(RegistryRecovery{path_, {}, 0, refusal.reason, false, 1}, false,
                  refusal.nameItself ? path_ : Target());
        return Keep(Key{}, CurrentStamp());
    }
    if (!bytes) return Keep(Key{}, stamp);
    RegText text;
    try {
        text = ReadRegText(*bytes);
    } catch (const RegSyntaxError& why) {
        if (!locked) return LoadLocked();
        MoveAside(RegistryRecovery{path_, {}, why.Line(), why.Reason(), false, 1}, false, Target());
        return Keep(Key{}, CurrentStamp());
    }
    if (text.problemCount == 0) return Keep(std::move(text.root), stamp);
    if (!locked) return LoadLocked();
    // The file the program writes has no room for the lines left out: the
    // file as it was written stays beside it, for the person who wrote it.
    const Stamp written = WriteTemporary(FormatRegFile(text.root));
    const RegProblem& first = text.problems.front();
    MoveAside(RegistryRecovery{path_, {}, first.line, first.reason, true, text.problemCount}, true, Target());
    MoveTemporaryIntoPlace();
    Keep(std::move(text.root), written);
}

// Under the lock, in case another copy has just dealt with the file.
void RegFile::LoadLocked() {
    const Lock lock = LockExclusive();
    Load(true);
}

void RegFile::Keep(Key tree, const Stamp& stamp) {
    tree_ = std::move(tree);
    stamp_ = stamp;
    loaded_ = true;
}

// Older files moved aside are kept too. A copy is a second name of the same
// file, so that the file never goes missing for a reader meanwhile.
void RegFile::MoveAside(RegistryRecovery recovery, bool copy, const std::string& name) {
    for (int n = 1;; ++n) {
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + text in a Release build.
        std::string target = name + ".bad";
        if (n > 1) target.append(".").append(std::to_string(n));
        if (Exists(target)) continue;
        if (copy && ::link(name.c_str(), target.c_str()) == 0) {
            recovery.movedTo = target;
            break;
        }
        if (copy && errno == EEXIST) continue;
        // Where the file system has no second names, the file moves at once.
        if (::rename(name.c_str(), target.c_str()) != 0) {
            FailOnFile("переименовать испорченный файл", name, errno);
        }
        recovery.movedTo = target;
        break;
    }
    recovery_ = std::move(recovery);
}

std::optional<RegistryRecovery> RegFile::TakeRecovery() {
    std::optional<RegistryRecovery> taken;
    taken.swap(recovery_);
    return taken;
}

namespace {

[[noreturn]] void FailOnLockKind(const std::string& path, const struct stat& st) {
    throw RegistryError("Ошибка реестра: не удалось открыть файл блокировки " + Quoted(path) + ": " +
                        NotAFileReason(path, st));
}

}  // namespace

// Only a regular file serves, looked at before it is opened (opening a
// device may itself do something) and after; it is opened without blocking,
// so that a pipe there cannot hold the program. A link is refused by the
// open itself.
RegFile::Lock::Lock(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        FailOnLockKind(path, st);
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd_ < 0) FailOnFile("открыть файл блокировки", path, errno);
    if (::fstat(fd_, &st) != 0) {
        const int code = errno;
        ::close(fd_);
        FailOnFile("открыть файл блокировки", path, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        FailOnLockKind(path, st);
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int code = errno;
        ::close(fd_);
        FailOnFile("заблокировать файл", path, code);
    }
}

RegFile::Lock::~Lock() { ::close(fd_); }  // closing releases the lock

RegFile::Lock RegFile::LockExclusive() const {
    MakeFolders(Folder());
    return Lock(path_ + ".lock");
}

RegFile::Stamp RegFile::WriteTemporary(const std::string& bytes) const {
    // The file must stay one that the next reading takes.
    if (bytes.size() > maxBytes_) {
        throw RegistryError("Ошибка реестра: настройки не записаны в файл " + Quoted(path_) + ": " +
                            TooLargeReason(bytes.size(), maxBytes_));
    }
    const std::string temporary = TemporaryPath();
    // Under the lock no other copy writes it: one left there is a dead
    // writer's, or planted. Removing a symbolic link leaves what it names.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        FailOnFile("удалить оставшийся файл", temporary, errno);
    }
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) FailOnFile("создать файл", temporary, errno);
    struct stat st {};
    try {
        WriteAll(fd, bytes, temporary);
        if (::fsync(fd) != 0) FailOnFile("сохранить на диск файл", temporary, errno);
        if (::fstat(fd, &st) != 0) FailOnFile("прочитать сведения о файле", temporary, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0) FailOnFile("записать файл", temporary, errno);
    return Stamp{true, st.st_dev, st.st_ino, st.st_size, ModifiedNs(st)};
}

void RegFile::MoveTemporaryIntoPlace() const {
    const std::string target = Target();
    if (::rename(TemporaryOf(target).c_str(), target.c_str()) != 0) {
        FailOnFile("заменить файл", target, errno);
    }
    // The rename itself reaches the disk with the folder.
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void RegFile::Update(const std::function<bool(Key&)>& change) {
    const Lock lock = LockExclusive();
    Load(true);
    Key next = tree_;
    if (!change(next)) return;
    const Stamp written = WriteTemporary(FormatRegFile(next));
    MoveTemporaryIntoPlace();
    Keep(std::move(next), written);
}

}  // namespace platform::reg
