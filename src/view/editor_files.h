#pragma once

#include <string>

#include "common/c64_picture.h"
#include "view/view_settings.h"

namespace zarnit {

/// True when `path` is to be read as a paint program's file: a regular file of the size and
/// load address of one of the known layouts, or one whose name ends in an editor file's
/// extension. Anything else names the data files that zarnit wrote.
bool names_editor_file(const std::string& path);

/// The picture in the paint program's file `view.picture`. A file of no known layout, and
/// options that describe a conversion (the file carries its own mode and colours), end with
/// a one-line message; -border replaces the file's border colour.
c64_picture load_editor_file(const view_settings& view);

}  // namespace zarnit
