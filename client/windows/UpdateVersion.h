#pragma once
// Versions of the program as dotted decimal numbers ("2.0.13"). White space
// around the text, leading zeros and trailing ".0" parts carry no meaning:
// "2.0.13", " 02.0.13.0\n" are one version.
#include <optional>
#include <string>

// The version's one written form ("2.0.13" for both above), or nothing when
// the text is no such version.
std::optional<std::string> CanonicalVersion(const std::string& text);

// Whether the offered version is newer than the local one. Without a local
// version ("", no version file) every version is newer; a text that is no
// version is never newer, and nothing is newer than it.
bool IsNewerVersion(const std::string& offered, const std::string& local);
