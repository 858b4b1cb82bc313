// The one way a file of this program is replaced: the new content goes to a
// temporary in the folder of the file's final target (symbolic links
// followed), which takes the target's place only once it is complete and on
// disk. Where the file system allows it the temporary has no name at all
// until that moment, so nothing is left behind by a process that dies in the
// middle; otherwise it has a short name that is removed on SIGINT, SIGTERM
// and SIGHUP. The replaced file keeps its mode and, where allowed, its group.
//
// Used by file.cpp (CreateReplacementFileA, CommitReplacementFile); the
// answers are errno values, turned into the platform's numbers there.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

namespace vorn::platform::replacement {

class Pending {
public:
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // The file being written.
    int fd() const { return fd_; }
    // The final target, as a path (for the sharing checks).
    std::string targetPath() const;
    // Puts the new file in the target's place. 0 or the errno of the failed
    // step; on failure the old file is as it was and discard() remains to
    // be called (the destructor does it).
    int commit();
    // Forgets the new file: a named temporary is removed. Idempotent.
    void discard();

private:
    friend int start(const char* path, std::unique_ptr<Pending>& out);
    Pending() = default;
    int copyAccessOf(const struct stat& old);
    int nameUnnamed(std::string& name);

    int dirFd_ = -1;      // the target's folder (O_PATH)
    int fd_ = -1;         // the new file, open for writing
    std::string folder_;  // the target's folder as a path
    std::string target_;  // the target's name in its folder
    std::string temp_;    // the named temporary's name; empty while unnamed
    int slot_ = -1;       // its entry in the signal cleanup, or -1
    bool done_ = false;   // committed or discarded
};

// Resolves `path` to its final target, checks that the target may be
// replaced (a regular file the user could write in place, or a new name in
// an existing folder) and creates the temporary. 0 and `out` set, or the
// errno of the refusal.
int start(const char* path, std::unique_ptr<Pending>& out);

// The final target of `path`: symbolic links followed, a dangling last link
// giving the name it points to. 0 or an errno (ELOOP after 40 links).
int finalTarget(const std::string& path, std::string& target);

}  // namespace vorn::platform::replacement
