#include "platform/open_url.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Launchers started and not yet reaped. xdg-open may run as long as the browser does, so we
// never wait for it; finished ones are collected on later calls.
std::mutex launched_mutex;
std::vector<pid_t> launched;

// The system's default search path, for a process started without PATH.
std::string default_search_path() {
    std::string path(confstr(_CS_PATH, nullptr, 0), '\0');
    if (!path.empty()) {
        confstr(_CS_PATH, path.data(), path.size());
        path.pop_back();  // the terminating NUL
    }
    return path;
}

// PATH's absolute folders. An empty or relative entry would mean the working folder or a folder
// below it, and in a shared folder anyone may put a program of any name there.
std::vector<std::string> search_folders() {
    const char* path = std::getenv("PATH");
    const std::string search = path ? path : default_search_path();
    std::vector<std::string> folders;
    for (std::size_t start = 0; start <= search.size();) {
        std::size_t end = search.find(':', start);
        if (end == std::string::npos) end = search.size();
        std::string folder = search.substr(start, end - start);
        start = end + 1;
        if (!folder.empty() && folder.front() == '/') folders.push_back(std::move(folder));
    }
    return folders;
}

// PATH for the launcher (xdg-open is a shell script that runs browsers by name): its absolute
// folders only.
std::string clean_search_path() {
    std::string clean;
    for (const std::string& folder : search_folders()) clean += (clean.empty() ? "" : ":") + folder;
    return clean;
}

// Where the launcher starts: the user's home when HOME names a folder by an absolute path,
// else the root. Never our working folder, which may be a folder others write to.
std::string launcher_folder() {
    const char* home = std::getenv("HOME");
    struct stat info {};
    if (home && home[0] == '/' && stat(home, &info) == 0 && S_ISDIR(info.st_mode)) return home;
    return "/";
}

// Our environment with PATH replaced by `path`.
std::vector<std::string> environment_with_path(const std::string& path) {
    std::vector<std::string> out;
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).substr(0, 5) != "PATH=") out.emplace_back(*variable);
    out.push_back("PATH=" + path);
    return out;
}

// The launcher's file. A name with a slash is the caller's own path; a bare name is looked up
// in PATH's absolute folders only.
std::optional<std::string> launcher_file(const std::string& launcher) {
    // The launcher starts in another folder: a relative path is made whole here.
    if (launcher.find('/') != std::string::npos) return std::filesystem::absolute(launcher);
    for (const std::string& folder : search_folders()) {
        const std::string file = folder + "/" + launcher;
        struct stat info {};
        if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(file.c_str(), X_OK) == 0)
            return file;
    }
    return std::nullopt;
}

}  // namespace

void reap_finished_launchers() {
    std::lock_guard lock(launched_mutex);
    std::erase_if(launched, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // r == pid: it ended; r < 0: somebody else reaped it (ECHILD). Either way it is gone.
        return r != 0;
    });
}

bool open_url(const std::string& url, const std::string& launcher) {
    reap_finished_launchers();
    const std::optional<std::string> file = launcher_file(launcher);
    if (!file) return false;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // A session of its own, so a terminal's hang-up or our exit does not take the browser
    // along; its chatter on stdout/stderr does not belong in ours, and it reads nothing from us.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // Not in our working folder, and without PATH entries that lead back to it: the launcher
    // runs further programs by name, and a shared folder may hold one under any name.
    const std::string folder = launcher_folder();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> environment = environment_with_path(clean_search_path());
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    // No shell: the URL is one argument whatever characters it holds.
    std::string program = launcher;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawn(&pid, file->c_str(), &actions, &attributes, argv, envp.data());

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;

    std::lock_guard lock(launched_mutex);
    launched.push_back(pid);
    return true;
}

}  // namespace platform
