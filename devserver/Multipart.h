#pragma once
// multipart/form-data bodies, read whole. The HTTP library's own reader goes
// through a 2 MiB block a byte at a time (copying it and looking for the
// boundary), which took longer than hashing the block.
#include <map>
#include <string>
#include <string_view>

namespace devserver {

// The boundary named by a Content-Type value of multipart/form-data; empty
// when the value names another type or no boundary.
std::string MultipartBoundary(std::string_view contentType);

// Splits the body into its parts by field name (the bytes of parts that share
// a name are joined, in order). False when the body is not well formed: no
// opening or closing delimiter, a part without a blank line after its headers
// or without a name.
bool ParseMultipart(std::string_view body, std::string_view boundary, std::map<std::string, std::string>& parts);

}  // namespace devserver
