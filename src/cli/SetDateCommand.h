#pragma once
#include <string>
#include <vector>

namespace kx::cli {

// The `set-date` verb. Like `exif` it needs only the EXIF engine, so the front program runs it
// without loading Qt; `args` are the raw arguments after the verb.
int RunSetDateCommand(const std::vector<std::string>& args);

// Six numbers 0..65535 separated by runs of ':', '/', ' ', 'T' or '-' (dates and date shifts).
bool ParseSixNumbers(const std::string& text, int f[6]);

} // namespace kx::cli
