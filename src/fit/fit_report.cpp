/*
 * Builds a JSON account of how closely a finished fit matches its target. One pass over the
 * character cells measures each pixel's colour error, writes an entry for the cell and adds to the
 * picture's totals. The header fields are put in front afterwards, since the overall mean and
 * maximum are known only then. The fit result is only read.
 */
#include "fit/fit_report.h"

#include <algorithm>
#include <cstdio>

#include "cells/colorset.h"
#include "common/error.h"

namespace zarnit {
namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// A JSON array: {0, 6} gives "[0, 6]" and an empty list "[]".
std::string color_list(const std::vector<int>& colors) {
    std::string out = "[";
    for (std::size_t i = 0; i < colors.size(); ++i) {
        out += (i ? ", " : "") + std::to_string(colors[i]);
    }
    return out + "]";
}

// Each field ends with a comma and a line break, so the text fits in between other fields, and an
// empty result simply drops out. In ESCOS multicolor, {0, 6, 14} gives background 0 and
// sprite_colors [6, 14].
std::string shared_colors_json(const fit_result& result, fit_mode mode) {
    const auto& shared = result.zarnit_colors;
    std::string out;
    if (!shared.empty()) {
        out += "  \"background\": " + std::to_string(shared[0]) + ",\n";
    }
    if (mode == fit_mode::escos_multicolor && shared.size() == 3) {
        out += "  \"sprite_colors\": " + color_list({shared[1], shared[2]}) + ",\n";
    }
    return out;
}

}  // namespace

std::string fit_report_json(const fit_result& result, const fit_options& options) {
    const fit_geometry& g = result.geometry;
    const fit_target& target = result.target;
    // Errors are measured against the colours the target was made with, which the chosen display
    // palette decides.
    const auto& palette = target.colors;
    int cell_w = g.logical_cell_width();
    // The divisions drop any partial cell, while the overall mean divides by all pixels, so the
    // grid must be a whole number of cells each way.
    int columns = g.logical_width / cell_w;
    int rows = g.logical_height / g.cell_height;
    std::string cells;
    double total = 0;
    double worst = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            double sum = 0;
            double max = 0;
            int count = 0;
            colorset colors;
            for (int y = row * g.cell_height; y < (row + 1) * g.cell_height; ++y) {
                for (int x = column * cell_w; x < (column + 1) * cell_w; ++x) {
                    // One row-by-row index serves the target's pixels, the chosen colours and the
                    // plan's regions, so all three must keep the same order.
                    int i = target.index(x, y);
                    double e = ciede2000(target.pixels[i], palette[result.logical[i]]);
                    sum += e;
                    max = std::max(max, e);
                    ++count;
                    // A cell lists the colours its regions allow, whether or not a pixel ended up
                    // using them.
                    const color_subset& allowed = result.plan.regions[result.plan.region_of[i]];
                    for (int k = 0; k < allowed.count; ++k) {
                        colors.add(allowed.colors[k]);
                    }
                }
            }
            total += sum;
            worst = std::max(worst, max);
            // The separator goes before each entry but the first, because JSON permits no trailing
            // comma.
            cells += std::string(cells.empty() ? "" : ",\n") + "    {\"colors\": " +
                     color_list(colors.listing()) + ", \"mean_error\": " + number(sum / count) +
                     ", \"max_error\": " + number(max) + "}";
        }
    }
    double pixels = static_cast<double>(target.pixels.size());
    // The width includes file_width_factor, as to_output_picture applies it.
    return "{\n  \"mode\": \"" + zarnit_mode_options(options.mode, options.halve_width) +
           "\",\n  \"width\": " + std::to_string(g.picture_width() * g.file_width_factor) +
           ",\n  \"height\": " + std::to_string(g.picture_height()) + ",\n  \"dither\": \"" +
           dither_name(options.dither) + "\",\n  \"calm\": \"" + calm_name(options.calm) + "\",\n" +
           shared_colors_json(result, options.mode) +
           "  \"error_measure\": \"CIEDE2000\",\n  \"mean_error\": " + number(total / pixels) +
           ",\n  \"max_error\": " + number(worst) +
           ",\n  \"cell_columns\": " + std::to_string(columns) +
           ",\n  \"cell_rows\": " + std::to_string(rows) + ",\n  \"cells\": [\n" + cells +
           "\n  ]\n}\n";
}

void write_fit_report(output_file& file, const fit_result& result, const fit_options& options) {
    std::string text = fit_report_json(result, options);
    file.write_text(text);
}

}  // namespace zarnit
