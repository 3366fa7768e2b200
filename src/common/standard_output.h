#pragma once

namespace zarnit {

/// Flushes and closes standard output; throws when anything written to it was lost
/// (a full disk, a closed descriptor, a failed close).
void finish_standard_output();

}  // namespace zarnit
