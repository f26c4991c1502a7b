/*
 * Follows symbolic links to the name they end at, and words why what stands there cannot be the
 * registry file. LinkTarget goes link by link through lstat and ReadLink, throwing when a link
 * cannot be read or the chain is too long; NotAFileReason calls it to name the target.
 * TooLargeReason only words a refusal: comparing the sizes is the caller's part.
 */
#include "registry/internal/reg_place.h"

#include <unistd.h>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>

#include "registry/internal/reg_messages.h"

namespace platform::reg {

namespace {

// As many as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;

std::string KindOf(const struct stat& st) {
    if (S_ISFIFO(st.st_mode)) return "канал (FIFO)";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "устройство";
    if (S_ISSOCK(st.st_mode)) return "сокет";
    return "не файл";
}

// readlink cuts a long target silently, so a full buffer counts as cut and is doubled for another
// try.
std::string ReadLink(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t got = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) throw SystemFailure("прочитать ссылку", InQuotes(path), errno);
        const auto length = static_cast<std::size_t>(got);
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string LinkTarget(const std::string& path) {
    std::string current = path;
    // Forty links may be followed; the extra pass checks that the fortieth led to something other
    // than a link.
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st {};
        // A failed lstat also ends the search, so a dangling link yields the missing name it
        // points to.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        const std::filesystem::path next = ReadLink(current);
        // A relative link is read from the folder that holds it.
        current = next.is_absolute() ? next.string() : (std::filesystem::path(current).parent_path() / next).string();
    }
    throw SystemFailure("найти файл по ссылке", InQuotes(path), ELOOP);
}

// The link wording needs st to come from stat, which follows links; from lstat it would describe
// the link itself.
std::string NotAFileReason(const std::string& path, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return {};
    const std::string target = LinkTarget(path);
    if (target != path) {
        return "это ссылка на " + KindOf(st) + " " + InQuotes(target) + ", а не на обычный файл";
    }
    return "на его месте " + KindOf(st) + ", а не обычный файл";
}

std::string TooLargeReason(std::uintmax_t size, std::uintmax_t limit) {
    // 67108864 is shown as "64 МиБ", 1000 as "1000 байт".
    const std::string bound =
        limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " МиБ" : std::to_string(limit) + " байт";
    return "длина " + std::to_string(size) + " байт, а файл настроек не может быть больше " + bound;
}

}  // namespace platform::reg
