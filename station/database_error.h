#pragma once

#include <string>
#include <string_view>

#include "base/exception.h"

namespace station {

// Errors the record cursor detects itself. The message starts with the component's name, as in
// "Table1: Cannot modify a read-only dataset".
class EDatabaseError : public base::Exception {
  public:
    explicit EDatabaseError(const std::string& message) : base::Exception(message) {}
    const char* class_name() const noexcept override { return "EDatabaseError"; }
};

// The cursor's own texts.
inline constexpr std::string_view kIndexDoesNotExist = "Index does not exist. Index: %s";
inline constexpr std::string_view kFieldNotFound = "Field '%s' not found";
inline constexpr std::string_view kRecordNotFound = "Record not found";
inline constexpr std::string_view kReadOnlyDataset = "Cannot modify a read-only dataset";
inline constexpr std::string_view kNotEditing = "Dataset not in edit or insert mode";
inline constexpr std::string_view kEmptyDataset =
    "Cannot perform this operation on an empty dataset";
inline constexpr std::string_view kClosedDataset =
    "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view kDeleteRecordQuestion = "Delete record?";

// "Name: text", with the one "%s" of the text (if any) replaced by argument.
std::string component_message(std::string_view component, std::string_view text,
                              std::string_view argument = {});

}  // namespace station
