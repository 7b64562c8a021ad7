#include "engine/engine_error.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

std::vector<std::string> unique_lines(std::vector<std::string> lines) {
    std::vector<std::string> out;
    for (auto& line : lines) {
        // A text that itself holds several lines counts line by line.
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find('\n', start);
            if (end == std::string::npos) end = line.size();
            std::string part = line.substr(start, end - start);
            if (!part.empty() && std::find(out.begin(), out.end(), part) == out.end())
                out.push_back(std::move(part));
            start = end + 1;
        }
    }
    return out;
}

std::vector<std::string> joined(std::string description, std::vector<std::string> context) {
    context.insert(context.begin(), std::move(description));
    return context;
}

}  // namespace

std::string engine_error_message(ErrorCode code, const std::vector<std::string>& lines) {
    if (lines.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "BDE error $%.4X", static_cast<unsigned>(code));
        return text;
    }
    std::string message;
    for (const auto& line : lines) {
        if (!message.empty()) message += '\n';
        message += line;
    }
    return message;
}

EDBEngineError::EDBEngineError(ErrorCode code, std::vector<std::string> lines)
    : EDBEngineError(code, unique_lines(std::move(lines)), 0) {}

EDBEngineError::EDBEngineError(ErrorCode code, std::string description,
                               std::vector<std::string> context)
    : EDBEngineError(code, joined(std::move(description), std::move(context))) {}

EDBEngineError::EDBEngineError(ErrorCode code, std::vector<std::string> unique, int)
    : base::Exception(engine_error_message(code, unique)), code_(code), lines_(std::move(unique)) {}

std::string file_context(const std::filesystem::path& path) {
    return "File: " + std::filesystem::absolute(path).lexically_normal().string();
}

std::string table_context(const std::filesystem::path& path) {
    return "Table: " + std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace engine
