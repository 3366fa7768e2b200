// zarnit's command line: the entry, the parser, the settings and the per-file driver.
#pragma once

namespace zarnit {

/// The whole run of zarnit for its argument vector: reads the command line, then prints the
/// usage text, the option listing or the version, or converts every file in order. Returns
/// the exit status; a failed conversion throws.
int run_entry(int argc, char** argv);

}  // namespace zarnit
