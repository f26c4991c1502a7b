// A file the process may read and not write, for as long as this lives:
// mode 444, and for a process that writes whatever the mode says (root,
// Wine run by root) the immutable attribute as well, where the system has
// one. Works says whether the file is now refused for writing.
#pragma once

#include <string>

namespace testkit {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Works() const;
    // How the file was made read-only, for a test's log.
    const char* How() const { return immutable_ ? "mode 444 and the immutable attribute" : "mode 444"; }

private:
    bool SetImmutable(bool on);

    std::string path_;
    bool immutable_ = false;
};

}  // namespace testkit
