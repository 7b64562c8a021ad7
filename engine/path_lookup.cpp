/*
 * Resolves a path one name at a time from a start folder, opening each step with O_PATH and
 * O_NOFOLLOW and following symbolic links by hand. A link's target names are put ahead of the
 * names still to walk, an absolute target restarts at the root, and links are counted up to the
 * kernel's limit. A link is refused with EACCES when its folder is writable by group or others and
 * the link belongs neither to that folder's owner nor to the effective user; the refused path is
 * kept per thread for last_refused_link(). Returns a descriptor of the final name, or -1 with
 * errno set.
 */
#include "engine/path_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string>
#include <utility>

namespace engine {

namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

// Cleared at each lookup_path() call, so it names only a link refused by this thread's latest
// lookup.
thread_local std::optional<std::filesystem::path> refused_link;

// A descriptor closed when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

// Empty parts from repeated, leading or trailing slashes are dropped: "a//b/" gives "a","b", which
// are put ahead of the names already queued.
void push_front_names(std::deque<std::string>& names, const std::string& text) {
    std::deque<std::string> split;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) split.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    names.insert(names.begin(), split.begin(), split.end());
}

bool others_may_write(const struct stat& folder) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

int fail(int err) {
    errno = err;
    return -1;
}

}  // namespace

int lookup_path(int base, const std::filesystem::path& path, bool follow_last) {
    refused_link.reset();
    const std::string& text = path.native();
    if (text.empty()) return fail(ENOENT);
    const bool absolute = text.front() == '/';
    // base is duplicated rather than used directly, so the caller's descriptor stays open when
    // folder closes.
    Descriptor folder(absolute || base == AT_FDCWD
                          ? ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                          : ::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (folder.get() < 0) return -1;
    std::filesystem::path walked = absolute ? "/" : "";
    std::deque<std::string> names;
    push_front_names(names, text);
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == ".") continue;
        Descriptor next(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return -1;
        struct stat found {};
        if (::fstat(next.get(), &found) != 0) return -1;
        walked /= name;
        // With follow_last false, a link that is the last name is returned itself rather than
        // followed.
        if (S_ISLNK(found.st_mode) && (follow_last || !names.empty())) {
            if (++links > kMaxLinks) return fail(ELOOP);
            struct stat holder {};
            if (::fstat(folder.get(), &holder) != 0) return -1;
            if (others_may_write(holder) && found.st_uid != holder.st_uid &&
                found.st_uid != ::geteuid()) {
                refused_link = walked;
                return fail(EACCES);
            }
            std::string target(PATH_MAX, '\0');
            // An empty path on an O_PATH descriptor reads the link itself; a result that fills the
            // whole buffer may have been cut short, so it fails with ENAMETOOLONG.
            const ssize_t length = ::readlinkat(next.get(), "", target.data(), target.size());
            if (length < 0) return -1;
            if (static_cast<size_t>(length) >= target.size()) return fail(ENAMETOOLONG);
            target.resize(static_cast<size_t>(length));
            if (target.empty()) return fail(ENOENT);
            if (target.front() == '/') {
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (folder.get() < 0) return -1;
                walked = "/";
            } else {
                // A relative target is walked from the link's own folder, which folder still
                // holds.
                walked = walked.parent_path();
            }
            push_front_names(names, target);
            continue;
        }
        // Only the last name may be something other than a folder.
        if (!names.empty() && !S_ISDIR(found.st_mode)) return fail(ENOTDIR);
        folder.reset(next.release());
    }
    return folder.release();
}

std::optional<std::filesystem::path> last_refused_link() {
    return refused_link;
}

}  // namespace engine
