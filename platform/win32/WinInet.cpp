#include "win32/WinInet.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "win32/CodePage.h"
#include "win32/GlobalMemory.h"
#include "win32/Registry.h"
#include "win32/WinError.h"

namespace {

struct ProxySettings {
  bool enabled = false;
  std::wstring server;
  std::wstring bypass;
};

std::wstring Environment(const char* lower, const char* upper) {
  const char* value = std::getenv(lower);
  if (!value || !*value) value = std::getenv(upper);
  return value ? Utf8ToWide(value) : std::wstring();
}

// "scheme://user:password@host:port/path" -> scheme and "host:port".
std::wstring HostAndPort(const std::wstring& url, std::wstring* scheme) {
  std::wstring rest = url;
  size_t colonSlashes = rest.find(L"://");
  if (colonSlashes != std::wstring::npos) {
    if (scheme) *scheme = rest.substr(0, colonSlashes);
    rest = rest.substr(colonSlashes + 3);
  }
  rest = rest.substr(0, rest.find(L'/'));
  size_t at = rest.rfind(L'@');
  if (at != std::wstring::npos) rest = rest.substr(at + 1);
  return rest;
}

ProxySettings FromEnvironment() {
  ProxySettings settings;
  const struct { const wchar_t* scheme; const char* lower; const char* upper; } kinds[] = {
      {L"http", "http_proxy", "HTTP_PROXY"},
      {L"https", "https_proxy", "HTTPS_PROXY"},
      {L"ftp", "ftp_proxy", "FTP_PROXY"},
  };
  std::wstring allScheme;
  std::wstring all = HostAndPort(Environment("all_proxy", "ALL_PROXY"), &allScheme);
  const bool allIsSocks = allScheme.compare(0, 5, L"socks") == 0;
  std::vector<std::wstring> entries;
  for (const auto& kind : kinds) {
    std::wstring own = HostAndPort(Environment(kind.lower, kind.upper), nullptr);
    if (own.empty() && !allIsSocks) own = all;
    if (!own.empty()) entries.push_back(std::wstring(kind.scheme) + L"=" + own);
  }
  if (allIsSocks && !all.empty()) entries.push_back(L"socks=" + all);
  for (const std::wstring& entry : entries) settings.server += (settings.server.empty() ? L"" : L";") + entry;
  settings.enabled = !settings.server.empty();
  settings.bypass = Environment("no_proxy", "NO_PROXY");
  std::replace(settings.bypass.begin(), settings.bypass.end(), L',', L';');
  return settings;
}

bool QueryString(HKEY key, LPCWSTR name, std::wstring& out) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) != ERROR_SUCCESS)
    return false;
  out = text.data();
  return true;
}

ProxySettings CurrentSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kInternetSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    ProxySettings settings;
    DWORD enable = 0, type = 0, size = sizeof(enable);
    bool hasEnable = RegQueryValueExW(key, L"ProxyEnable", nullptr, &type, reinterpret_cast<LPBYTE>(&enable),
                                      &size) == ERROR_SUCCESS && type == REG_DWORD;
    bool hasServer = QueryString(key, L"ProxyServer", settings.server);
    QueryString(key, L"ProxyOverride", settings.bypass);
    RegCloseKey(key);
    if (hasEnable || hasServer) {
      settings.enabled = hasEnable && enable != 0;
      return settings;
    }
  }
  return FromEnvironment();
}

LPWSTR GlobalText(const std::wstring& text) {
  if (text.empty()) return nullptr;
  auto* block = static_cast<LPWSTR>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(wchar_t)));
  if (block) std::wmemcpy(block, text.c_str(), text.size() + 1);
  return block;
}

INTERNET_PER_CONN_OPTION_LISTW* OptionList(LPVOID buffer, DWORD length) {
  auto* list = static_cast<INTERNET_PER_CONN_OPTION_LISTW*>(buffer);
  if (!list || length < sizeof(*list) || list->dwSize != sizeof(*list)) {
    SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
    return nullptr;
  }
  if (list->pszConnection || (list->dwOptionCount && !list->pOptions)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return list;
}

LSTATUS SetString(HKEY key, LPCWSTR name, LPCWSTR text) {
  std::wstring value = text ? text : L"";
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

BOOL InternetSetOptionW(HINTERNET, DWORD option, LPVOID buffer, DWORD length) {
  if (option == INTERNET_OPTION_REFRESH || option == INTERNET_OPTION_SETTINGS_CHANGED) return TRUE;
  if (option != INTERNET_OPTION_PER_CONNECTION_OPTION) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  INTERNET_PER_CONN_OPTION_LISTW* list = OptionList(buffer, length);
  if (!list) return FALSE;
  for (DWORD i = 0; i < list->dwOptionCount; ++i) {
    DWORD kind = list->pOptions[i].dwOption;
    if (kind != INTERNET_PER_CONN_FLAGS && kind != INTERNET_PER_CONN_PROXY_SERVER &&
        kind != INTERNET_PER_CONN_PROXY_BYPASS) {
      list->dwOptionError = i;
      SetLastError(ERROR_INTERNET_OPTION_NOT_SETTABLE);
      return FALSE;
    }
  }
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kInternetSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                   &key, nullptr);
  for (DWORD i = 0; status == ERROR_SUCCESS && i < list->dwOptionCount; ++i) {
    const INTERNET_PER_CONN_OPTIONW& o = list->pOptions[i];
    if (o.dwOption == INTERNET_PER_CONN_FLAGS) {
      DWORD enable = (o.Value.dwValue & PROXY_TYPE_PROXY) ? 1 : 0;
      status = RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable),
                              sizeof(enable));
    } else {
      status = SetString(key, o.dwOption == INTERNET_PER_CONN_PROXY_SERVER ? L"ProxyServer" : L"ProxyOverride",
                         o.Value.pszValue);
    }
    if (status != ERROR_SUCCESS) list->dwOptionError = i;
  }
  if (key) RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  return TRUE;
}

BOOL InternetQueryOptionW(HINTERNET, DWORD option, LPVOID buffer, LPDWORD length) {
  if (option != INTERNET_OPTION_PER_CONNECTION_OPTION) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  INTERNET_PER_CONN_OPTION_LISTW* list = length ? OptionList(buffer, *length) : nullptr;
  if (!length) SetLastError(ERROR_INVALID_PARAMETER);
  if (!list) return FALSE;
  const ProxySettings settings = CurrentSettings();
  for (DWORD i = 0; i < list->dwOptionCount; ++i) {
    INTERNET_PER_CONN_OPTIONW& o = list->pOptions[i];
    switch (o.dwOption) {
      case INTERNET_PER_CONN_FLAGS:
        o.Value.dwValue = PROXY_TYPE_DIRECT | (settings.enabled ? PROXY_TYPE_PROXY : 0);
        break;
      case INTERNET_PER_CONN_PROXY_SERVER: o.Value.pszValue = GlobalText(settings.server); break;
      case INTERNET_PER_CONN_PROXY_BYPASS: o.Value.pszValue = GlobalText(settings.bypass); break;
      case INTERNET_PER_CONN_AUTOCONFIG_URL: o.Value.pszValue = nullptr; break;
      case INTERNET_PER_CONN_AUTODISCOVERY_FLAGS: o.Value.dwValue = 0; break;
      default:
        for (DWORD j = 0; j < i; ++j) {  // hand back nothing half-filled
          DWORD kind = list->pOptions[j].dwOption;
          if (kind != INTERNET_PER_CONN_FLAGS && kind != INTERNET_PER_CONN_AUTODISCOVERY_FLAGS) {
            GlobalFree(list->pOptions[j].Value.pszValue);
            list->pOptions[j].Value.pszValue = nullptr;
          }
        }
        list->dwOptionError = i;
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return FALSE;
    }
  }
  return TRUE;
}

// Beside the registry file: $XDG_CONFIG_HOME/dorv (a relative value is ignored), else ~/.config/dorv.
std::wstring InternetCookieFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string folder = config && config[0] == '/' ? std::string(config) : std::string(home ? home : "") + "/.config";
  return Utf8ToWide(folder + "/dorv/cookies.txt");
}

namespace {

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

bool DomainMatches(const std::wstring& host, std::wstring domain, bool subdomains) {
  if (!domain.empty() && domain[0] == L'.') {
    domain.erase(0, 1);
    subdomains = true;
  }
  if (EqualNoCase(host, domain)) return true;
  return subdomains && host.size() > domain.size() &&
         EqualNoCase(host.substr(host.size() - domain.size()), domain) &&
         host[host.size() - domain.size() - 1] == L'.';
}

}  // namespace

BOOL InternetGetCookieW(LPCWSTR url, LPCWSTR cookieName, LPWSTR cookieData, LPDWORD size) {
  if (!url || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring scheme;
  std::wstring address(url);
  std::wstring host = HostAndPort(address, &scheme);
  host = host.substr(0, host.find(L':'));
  size_t pathStart = address.find(L'/', address.find(L"://") == std::wstring::npos ? 0 : address.find(L"://") + 3);
  std::wstring path = pathStart == std::wstring::npos ? L"/" : address.substr(pathStart);
  if (host.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  std::ifstream file(WideToUtf8(InternetCookieFile()));
  std::wstring found;
  std::string line;
  const long long now = static_cast<long long>(std::time(nullptr));
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    static const char kHttpOnly[] = "#HttpOnly_";
    if (line.compare(0, sizeof(kHttpOnly) - 1, kHttpOnly) == 0) line.erase(0, sizeof(kHttpOnly) - 1);
    else if (line.empty() || line[0] == '#') continue;
    std::vector<std::wstring> fields;
    std::wstringstream stream(Utf8ToWide(line));
    for (std::wstring field; std::getline(stream, field, L'\t');) fields.push_back(field);
    if (fields.size() < 7) continue;
    const std::wstring& name = fields[5];
    if (!DomainMatches(host, fields[0], fields[1] == L"TRUE")) continue;
    if (path.compare(0, fields[2].size(), fields[2]) != 0) continue;
    if (fields[3] == L"TRUE" && !EqualNoCase(scheme, L"https")) continue;
    long long expires = std::wcstoll(fields[4].c_str(), nullptr, 10);
    if (expires != 0 && expires <= now) continue;
    if (cookieName && name != cookieName) continue;
    found += (found.empty() ? L"" : L"; ") + name + L"=" + fields[6];
  }
  if (found.empty()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  DWORD needed = static_cast<DWORD>(found.size() + 1);
  if (!cookieData || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::wmemcpy(cookieData, found.c_str(), needed);
  *size = needed - 1;
  return TRUE;
}
