#pragma once
#include <string>
#include <vector>

namespace kx::cli {

// The `exif` verb. It needs nothing but the EXIF engine, so it runs in the small front program
// without loading Qt; `args` are the raw arguments after the verb.
int RunExifReport(const std::vector<std::string>& args);

// Appends `s` as a JSON string; bytes that are not valid UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, const std::string& s);

} // namespace kx::cli
