/*
 * Reads the command line into Options, one argument at a time: options that take a value pull the
 * next argument through the value helper, and numeric ones are range-checked by the number helper.
 * A help flag ends parsing at once and returns true, without checking the rest of the arguments or
 * requiring --data. Any error returns false and leaves its message in error.
 */
#include "Options.h"

#include "Query.h"

namespace devserver {

const char* Usage() {
  return "usage: dorv-devserver --data DIR [--port N] [--user ACCOUNT:PASSWORD]... [--admin]\n"
         "                      [--update DIR] [--link-hold-ms N] [--product NAME]\n"
         "Serves the cloud protocol on 127.0.0.1 and prints the port as its first line.\n"
         "\n"
         "  --data DIR              where the state is kept (required)\n"
         "  --port N                the port to listen on (default 0: any free port)\n"
         "  --user ACCOUNT:PASSWORD creates the account or sets its password (repeatable)\n"
         "  --admin                 serves the admin API under /admin/ (another device's changes,\n"
         "                          quotas, faults, the request log; see devserver/README.md)\n"
         "  --update DIR            serves the files of DIR under /client/dorv/update/\n"
         "  --link-hold-ms N        how long a link poll is held without news (default 20000)\n"
         "  --product NAME          the product name of the sign-in reply (default dorv)\n"
         "  -h, --help              prints this and ends\n";
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument and advances i past it, so the loop does not read it again as an
    // option; when argv has run out it sets the error and yields null.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    // Fails when the value does not parse or lies outside [min, max]; for example "--port 70000"
    // is refused against 0..65535.
    auto number = [&](int& out, int min, int max) {
      const char* v = value();
      if (!v) return false;
      auto n = ParseInt64(v);
      if (!n || *n < min || *n > max) {
        error = arg + ": not a number in range";
        return false;
      }
      out = static_cast<int>(*n);
      return true;
    };
    // Returns before the --data check below, so "-h" alone succeeds.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    }
    if (arg == "--port") {
      if (!number(options.port, 0, 65535)) return false;
    } else if (arg == "--data") {
      const char* v = value();
      if (!v) return false;
      options.dataDir = v;
    } else if (arg == "--user") {
      const char* v = value();
      if (!v) return false;
      std::string spec = v;
      size_t colon = spec.find(':');
      // The split is at the first colon, so "a:b:c" gives account "a" and password "b:c"; an empty
      // account is refused, but "a:" gives an empty password.
      if (colon == std::string::npos || colon == 0) {
        error = "--user wants ACCOUNT:PASSWORD";
        return false;
      }
      options.users.emplace_back(spec.substr(0, colon), spec.substr(colon + 1));
    } else if (arg == "--admin") {
      options.admin = true;
    } else if (arg == "--update") {
      const char* v = value();
      if (!v) return false;
      options.updateDir = v;
    } else if (arg == "--link-hold-ms") {
      // The upper bound of 3600 * 1000 ms is one hour.
      if (!number(options.linkHoldMs, 1, 3600 * 1000)) return false;
    } else if (arg == "--product") {
      const char* v = value();
      if (!v) return false;
      options.product = v;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Checked after the loop, so --data may come anywhere on the line.
  if (options.dataDir.empty()) {
    error = "--data is required";
    return false;
  }
  return true;
}

}  // namespace devserver
