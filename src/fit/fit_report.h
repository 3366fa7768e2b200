#pragma once

#include <string>

#include "common/output_file.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"

namespace zarnit {

/// The report as JSON: the mode, the shared colours, and for every cell (row by row) its
/// colours and the mean and maximum CIEDE2000 difference between the scaled source and the
/// chosen colours.
std::string fit_report_json(const fit_result& result, const fit_options& options);

/// Writes the report into a staged file, which the caller then commits.
void write_fit_report(output_file& file, const fit_result& result, const fit_options& options);

}  // namespace zarnit
