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
#include "store/base.h"

namespace cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct OpenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// UTF-8 from the command line -> code page 866 for the store; refuses text
// that code page 1251 cannot hold. `what` names the argument in the message.
std::string ToStore(const std::string& utf8, const std::string& what);
// Code page 866 from the store -> UTF-8, trailing blanks kept.
std::string FromStore(const std::string& dos);
void AppendFromStore(std::string& out, std::string_view dos);
// UTF-8 -> code page 866, appended to out; false, with the character that
// code page 1251 cannot hold in *bad (U+FFFD for broken UTF-8), when the
// text cannot go into the store. Nothing is appended then.
bool AppendToStore(std::string& out, std::string_view utf8, char32_t* bad);

// A record number; a number outside 32 bits is a record outside the table.
std::int32_t ParseRecNo(const std::string& text, const std::string& table);

// A record as find and get print it: its number, then the five fields
// at their full width, separated by tabs.
void AppendRecLine(const std::array<std::string_view, 5>& fields, std::int32_t recNo, std::string& line);
void PrintRec(std::ostream& out, const store::TBaseRec& rec);

// The table opened with SetFileName and Open for one command, closed after it.
class OpenTable {
public:
    explicit OpenTable(const std::string& path);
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
int CmdInfo(const std::vector<std::string>& args, std::ostream& out);
int CmdFind(const std::vector<std::string>& args, std::ostream& out);
int CmdGet(const std::vector<std::string>& args, std::ostream& out);
int CmdAppend(const std::vector<std::string>& args, std::ostream& out);
int CmdUpdate(const std::vector<std::string>& args, std::ostream& out);
int CmdDelete(const std::vector<std::string>& args, std::ostream& out);
int CmdExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CmdCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
