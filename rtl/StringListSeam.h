#pragma once

// The test seam of TStringList's split: only tests include it. The split
// uses AVX2 where the processor has it, so without this the plain split
// would go untested on such a machine.
namespace rtl::seam {

// Whether SetText may use AVX2 (where the processor has it); true at start.
void AllowAvx2Split(bool allowed);

}  // namespace rtl::seam
