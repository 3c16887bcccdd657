#include "Multipart.h"

#include <strings.h>

#include <cctype>

namespace devserver {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of `key` among the ";"-separated parameters after a header's
// first item, unquoted; false when it is absent.
bool Parameter(std::string_view header, std::string_view key, std::string& value) {
  size_t at = header.find(';');
  while (at != std::string_view::npos) {
    header.remove_prefix(at + 1);
    size_t end = header.find(';');
    std::string_view item = Trim(header.substr(0, end));
    const size_t equals = item.find('=');
    if (equals != std::string_view::npos && Trim(item.substr(0, equals)).size() == key.size() &&
        strncasecmp(Trim(item.substr(0, equals)).data(), key.data(), key.size()) == 0) {
      std::string_view raw = Trim(item.substr(equals + 1));
      if (raw.size() >= 2 && raw.front() == '"') {
        // A quoted value may hold ";": it ends at the closing quote.
        const size_t close = header.find('"', header.find('"') + 1);
        if (close == std::string_view::npos) return false;
        raw = header.substr(header.find('"') + 1, close - header.find('"') - 1);
      }
      value.assign(raw);
      return true;
    }
    at = end;
  }
  return false;
}

// The field name of a part from its header lines.
bool PartName(std::string_view headers, std::string& name) {
  while (!headers.empty()) {
    const size_t end = headers.find("\r\n");
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view field = Trim(line.substr(0, colon));
    if (field.size() == 19 && strncasecmp(field.data(), "Content-Disposition", 19) == 0)
      return Parameter(line.substr(colon + 1), "name", name);
  }
  return false;
}

}  // namespace

std::string MultipartBoundary(std::string_view contentType) {
  std::string_view type = Trim(contentType.substr(0, contentType.find(';')));
  if (type.size() != 19 || strncasecmp(type.data(), "multipart/form-data", 19) != 0) return {};
  std::string boundary;
  if (!Parameter(contentType, "boundary", boundary) || boundary.size() > 200) return {};
  return boundary;
}

bool ParseMultipart(std::string_view body, std::string_view boundary, std::map<std::string, std::string>& parts) {
  if (boundary.empty()) return false;
  const std::string delimiter = "\r\n--" + std::string(boundary);
  // The first delimiter may open the body (without the line end before it)
  // or follow a preamble.
  size_t at;
  if (body.substr(0, delimiter.size() - 2) == std::string_view(delimiter).substr(2)) {
    at = delimiter.size() - 2;
  } else {
    at = body.find(delimiter);
    if (at == std::string_view::npos) return false;
    at += delimiter.size();
  }
  for (;;) {
    // After a delimiter: "--" ends the body, a line end opens a part
    // (blanks before it are allowed).
    if (body.substr(at, 2) == "--") return true;
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
    if (body.substr(at, 2) != "\r\n") return false;
    at += 2;
    const size_t headersEnd = body.find("\r\n\r\n", at);
    // A part without headers starts with the blank line at once.
    const bool noHeaders = body.substr(at, 2) == "\r\n";
    if (!noHeaders && headersEnd == std::string_view::npos) return false;
    const std::string_view headers = noHeaders ? std::string_view() : body.substr(at, headersEnd - at);
    const size_t dataStart = noHeaders ? at + 2 : headersEnd + 4;
    const size_t next = body.find(delimiter, dataStart);
    if (next == std::string_view::npos) return false;
    std::string name;
    if (!PartName(headers, name)) return false;
    parts[name].append(body.data() + dataStart, next - dataStart);
    at = next + delimiter.size();
  }
}

}  // namespace devserver
