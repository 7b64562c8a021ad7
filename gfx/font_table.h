#pragma once

// The fixed table that maps the face names of the design to free font files on this system.

#include <string>
#include <string_view>

#include "gfx/font.h"

namespace gfx {

// How one face name is rendered.
struct FontSubstitute {
    enum class Kind {
        // A bitmap font with fixed strikes: choose the strike whose character height matches.
        BitmapStrikes,
        // A scalable font at a pixel size; vertical metrics and width are adjusted to the face
        // it stands in for.
        Scalable,
    };
    Kind kind = Kind::BitmapStrikes;
    std::string file;     // absolute path
    std::string package;  // the Debian package that installs it, for error messages
    // Scalable only: the replaced face's ascent and descent per em unit (its Windows metrics),
    // and the horizontal stretch that brings the substitute's widths to the replaced face's.
    int units_per_em = 0;
    int ascent_units = 0;
    int descent_units = 0;
    double x_stretch = 1.0;
    // Scalable only: the file is already as heavy as the replaced face, so bold adds nothing.
    bool bold_is_native = false;
};

// The substitute for a face name (case-insensitive); unknown names get the window font's.
const FontSubstitute& substitute_for(std::string_view face_name);

}  // namespace gfx
