/*
 * Formats a cursor message by replacing only the first "%s" and prefixing the component name when
 * there is one; for example, "Table1", kFieldNotFound and "CALL" give "Table1: Field 'CALL' not
 * found".
 */
#include "station/database_error.h"

namespace station {

std::string component_message(std::string_view component, std::string_view text,
                              std::string_view argument) {
    std::string message(text);
    if (auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, argument);
    if (component.empty()) return message;
    return std::string(component) + ": " + message;
}

}  // namespace station
