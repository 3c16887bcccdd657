# The one Ed25519 public key whose signatures let a downloaded installer run:
# the release key, given when a release is configured:
#   cmake -DDORV_UPDATE_RELEASE_KEY=<64 hex digits> ...
# Without it (every development build) the program trusts no key: its update
# check offers nothing it cannot verify, and logs so. The tests hand the
# checking functions a key of their own; no build of the program takes it.
set(DORV_UPDATE_RELEASE_KEY "" CACHE STRING "The release key's public half, 64 hex digits (empty: no update runs)")

if(NOT DORV_UPDATE_RELEASE_KEY STREQUAL "")
  string(LENGTH "${DORV_UPDATE_RELEASE_KEY}" _length)
  if(NOT _length EQUAL 64 OR NOT DORV_UPDATE_RELEASE_KEY MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "DORV_UPDATE_RELEASE_KEY must be 64 hex digits")
  endif()
endif()
