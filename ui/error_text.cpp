/*
 * Builds the texts of the two error reports and the facts they need: the module and offset where
 * one of our own errors was raised (found with dladdr), the running program's file name, and an
 * application title derived from a path. The running-time and start-up texts add their closing
 * full stop by different tests.
 */
#include "ui/error_text.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/exception.h"
#include "base/utf8.h"
#include "ui/letter_case.h"

namespace ui {

namespace {

std::string_view base_name(std::string_view path) {
    if (auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path;
}

}  // namespace

std::string running_error_text(std::string_view message) {
    std::string text(message);
    // The test is on the last byte, so a message ending in a non-ASCII character also gains a full
    // stop, since every byte of a multi-byte UTF-8 sequence is above 0x7F.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

std::string startup_error_text(std::string_view class_name, const RaiseSite& site,
                               std::string_view message) {
    char address[32];
    // Zero-padded to at least eight upper-case hex digits: an offset of 0x1A2B prints as 00001A2B,
    // and longer offsets print in full.
    std::snprintf(address, sizeof address, "%08" PRIXPTR, site.offset);
    std::string text = "Exception ";
    text += class_name;
    text += " in module ";
    text += site.module;
    text += " at ";
    text += address;
    text += ".\n";
    text += message;
    if (!message.empty() && message.back() != '.') text += '.';
    // The cut counts characters rather than bytes, so a multi-byte character at the limit is never
    // split.
    return std::string(base::utf8::prefix(text, kStartupErrorTextLimit));
}

std::string program_file_name() {
    std::error_code ec;
    // Linux only: the link names the running executable; any error reading it gives an empty name.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.filename().string();
}

RaiseSite raise_site_of(const std::exception& error) {
    // Only a base::Exception with a recorded raise address is resolved; the offset is that address
    // minus the base of the module that holds it.
    if (auto* own = dynamic_cast<const base::Exception*>(&error); own && own->raised_at()) {
        Dl_info info{};
        if (dladdr(own->raised_at(), &info) != 0 && info.dli_fname && info.dli_fbase) {
            const auto at = reinterpret_cast<std::uintptr_t>(own->raised_at());
            const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            return {std::string(base_name(info.dli_fname)), at - base};
        }
    }
    return {program_file_name(), 0};
}

std::string application_title_from_path(std::string_view path) {
    std::string_view name = base_name(path);
    // The name is cut before its first dot, so "/usr/bin/EDITOR.bin.old" gives "EDITOR" and then
    // "Editor"; a name that starts with a dot or is empty gives an empty title.
    if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty()) return {};
    std::string_view first = base::utf8::prefix(name, 1);
    return std::string(first) + to_lower(name.substr(first.size()));
}

}  // namespace ui
