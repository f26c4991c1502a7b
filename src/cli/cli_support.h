// What the commands of abonix-cli share: the errors that pick the exit
// status, the text boundary, and the table opened for one command.
#pragma once

#include <array>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/row_block.h"
#include "cli/store_utf8.h"
#include "store/base.h"

namespace cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct OpenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command's arguments after its name, the first "--" taken out: from
// OperandsFrom on, every argument is an operand, however it begins.
struct Args : std::vector<std::string> {
    std::size_t operandsFrom = static_cast<std::size_t>(-1);
    // args[i] is an option (or an unknown one) rather than an operand.
    bool IsOption(std::size_t i) const { return i < operandsFrom && (*this)[i].size() > 1 && (*this)[i][0] == '-'; }
};

// UTF-8 from the command line -> code page 866 for the store; refuses text
// that no byte of the table can stand for. For criteria and the values a record is
// expected to hold: a record may hold anything. `what` names the argument
// in the message.
std::string ToStore(const std::string& utf8, const std::string& what);
// The same for a value to be written: refuses what the table cannot take
// as itself (text::TableCanHold), control characters included.
std::string ValueToStore(const std::string& utf8, const std::string& what);
// Why a character is refused in a value, for a message: "знак "«" (U+00AB)
// ...". text::kBadUtf8 stands for broken UTF-8.
std::string RefusedCharText(char32_t bad);
// A value in UTF-8 -> code page 866, appended to out; false, with the
// character the table cannot take in *bad (text::kBadUtf8 for broken UTF-8), when
// the value cannot go into the store. Nothing is appended then.
bool AppendValueToStore(std::string& out, std::string_view utf8, char32_t* bad);

// How a command opens its table: a command that only reads opens it for
// reading, so that a table the user may not write (mode 444, a read-only
// share) is still searched, listed and exported.
enum class Access { Change, Read };

// Why the file at path does not open as `access` wants, in plain words
// ("имя файла длиннее, чем позволяет система (ENAMETOOLONG)"), or
// `otherwise` when it does. A file that opens for reading alone is said to
// be so when a change wanted it.
std::string WhyNotOpened(const std::string& path, const std::string& otherwise, Access access);

// A record number; a number outside 32 bits is a record outside the table.
std::int32_t ParseRecNo(const std::string& text, const std::string& table);

// The most characters a record number takes ("-2147483648").
inline constexpr std::size_t kRecNoDigits = 11;

// A record as find and get print it: its number, then the five fields
// at their full width (each filled with blanks to its width, by
// store::FieldIndex), separated by tabs.
using FieldWidths = std::array<std::uint16_t, store::kFieldCount>;
void AppendRecLine(const std::array<std::string_view, store::kFieldCount>& fields, const FieldWidths& widths,
                   std::int32_t recNo, RowBlock& line);
FieldWidths FoundFieldWidths(const store::TBase& table);
FieldWidths TableFieldWidths(const store::TBase& table);  // the same, with or without a found list
void PrintRec(std::ostream& out, const store::TBaseRec& rec);

// The table opened with SetFileName and Open (OpenToRead for Access::Read)
// for one command, closed after it.
class OpenTable {
public:
    OpenTable(const std::string& path, Access access);
    ~OpenTable();
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;
    store::TBase& operator*() { return base_; }
    store::TBase* operator->() { return &base_; }

private:
    store::TBase base_;
};

// The commands; each gets the arguments after its name. Those given err
// write their own messages there besides the data on out.
int CmdInfo(const Args& args, std::ostream& out);
int CmdFind(const Args& args, std::ostream& out);
int CmdGet(const Args& args, std::ostream& out);
int CmdAppend(const Args& args, std::ostream& out, std::ostream& err);
int CmdUpdate(const Args& args, std::ostream& out, std::ostream& err);
int CmdDelete(const Args& args, std::ostream& out);
int CmdExport(const Args& args, std::ostream& out, std::ostream& err);
int CmdImport(const Args& args, std::ostream& out, std::ostream& err);
int CmdCheck(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace cli
