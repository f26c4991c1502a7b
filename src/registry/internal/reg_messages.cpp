/*
 * Words the registry errors in Russian. The functions that return a RegistryError only build it
 * from a fixed sentence and their arguments; finding the failure and throwing are left to the
 * caller. Value names and key paths are quoted here, while phrases such as the action go in as
 * given, so they must already fit the sentence's grammar.
 */
#include "registry/internal/reg_messages.h"

#include "file/io_error.h"
#include "registry/internal/reg_limits.h"
#include "registry/internal/reg_path.h"

namespace platform::reg {

namespace {
std::string Quoted(const std::string& name) { return InQuotes(name); }
}  // namespace

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + text.
std::string InQuotes(std::string_view text) {
    std::string out;
    // Room for the text and both quotes, so that the appends need no second allocation.
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

RegistryError NoKeyOpen(const std::string& action, const std::string& value) {
    return RegistryError("Нельзя " + action + " значение реестра " + Quoted(value) + ": раздел реестра не открыт");
}

// The key is shown from the root, so an empty path appears as a single backslash.
RegistryError KeyGone(const std::string& action, const std::string& value, const KeyPath& key) {
    return RegistryError("Нельзя " + action + " значение реестра " + Quoted(value) + ": раздела реестра " +
                         Quoted(ShowKeyPath(key)) + " больше нет");
}

RegistryError NotAString(const std::string& value) {
    return RegistryError("Значение реестра " + Quoted(value) + " имеет другой тип: ожидалась строка");
}

RegistryError NotBinary(const std::string& value) {
    return RegistryError("Значение реестра " + Quoted(value) + " имеет другой тип: ожидались двоичные данные");
}

RegistryError TooLong(const std::string& value, std::size_t length, std::size_t room) {
    return RegistryError("Значение реестра " + Quoted(value) + " длиной " + std::to_string(length) +
                         " байт не помещается в буфер на " + std::to_string(room) + " байт");
}

RegistryError NotUtf8(const std::string& what) { return RegistryError(what + " для реестра не в кодировке UTF-8"); }

RegistryError BadName(const std::string& name) {
    return RegistryError("Недопустимое имя в реестре: " + Quoted(name) + " (управляющие символы не допускаются)");
}

RegistryError RootNotDeletable() { return RegistryError("Корневой раздел реестра удалить нельзя"); }

RegistryError KeyTooDeep(std::size_t levels) {
    return RegistryError("Раздел реестра не может лежать так глубоко: в пути " + std::to_string(levels) +
                         " уровней, а допускается не больше " + std::to_string(kMaxKeyDepth));
}

RegistryError NameTooLong(const std::string& whose, const std::string& name, std::size_t limit) {
    return RegistryError("Имя " + whose + " реестра длиннее " + std::to_string(limit) +
                         " знаков: " + Quoted(Shortened(name)));
}

// Cuts UTF-8 between code points: each turn takes one byte, then the continuation bytes (10xxxxxx)
// behind it. "Ж" is D0 96, and 96 & C0 is 80, so both bytes go together.
std::string Shortened(const std::string& text) {
    constexpr std::size_t kShown = 60;  // code points
    std::size_t end = 0;
    for (std::size_t shown = 0; end < text.size() && shown < kShown; ++shown) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    // Of 61 Cyrillic letters, 122 bytes, end stops at 120 and the ellipsis is added; with 60 it
    // reaches the size and the text comes back whole.
    return end < text.size() ? text.substr(0, end) + "…" : text;
}

// The subject is not quoted here; LinkTarget, for one, passes its path through InQuotes first.
RegistryError SystemFailure(const std::string& action, const std::string& subject, int code) {
    // The plain reason, as the file layer's own errors give it, with the
    // code's name for whoever looks it up.
    return RegistryError("Ошибка реестра: не удалось " + action + " " + subject + ": " + IoError::Reason(code));
}

}  // namespace platform::reg
