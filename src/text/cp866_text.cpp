/*
 * Classifies single code points for text bound for the table. TableCanHold combines the other two
 * tests, while ControlName is an independent lookup for wording messages.
 */
#include "text/cp866_text.h"

namespace text {

namespace {

constexpr char32_t kCapitalA = 0x0410;  // А..я run without a gap up to U+044F
constexpr char32_t kSmallYa = 0x044F;
constexpr char32_t kCapitalYo = 0x0401;
constexpr char32_t kSmallYo = 0x0451;

}  // namespace

bool Cp866Carries(char32_t cp) {
    // Ё (0x0401) lies below the А..я run and ё (0x0451) above it, so the range test alone would
    // refuse both.
    return cp < 0x80 || (cp >= kCapitalA && cp <= kSmallYa) || cp == kCapitalYo || cp == kSmallYo;
}

bool IsControl(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

bool TableCanHold(char32_t cp) { return Cp866Carries(cp) && !IsControl(cp); }

const char* ControlName(char32_t cp) {
    switch (cp) {
        case 0x00: return "нулевой байт";
        case 0x07: return "звонок";
        case 0x08: return "забой";
        case 0x09: return "табуляция";
        case 0x0A: return "перевод строки";
        case 0x0B: return "вертикальная табуляция";
        case 0x0C: return "перевод страницы";
        case 0x0D: return "возврат каретки";
        case 0x1A: return "метка конца файла";
        case 0x1B: return "escape";
        case 0x7F: return "удаление";
        // Printable characters land here too, as does 0x01, so callers must check for null.
        default: return nullptr;
    }
}

}  // namespace text
