# Settings shared by the scripts; sourced, not run.
# Where the npm packages of the test peers live, outside the sources.
if [[ -z "${NORTAVINE_ADDON_SDK_DIR:-}" ]]; then
  if [[ $(id -u) -eq 0 ]]; then
    NORTAVINE_ADDON_SDK_DIR=/var/cache/nortavine/addon-sdk
  else
    NORTAVINE_ADDON_SDK_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/nortavine/addon-sdk"
  fi
fi
export NORTAVINE_ADDON_SDK_DIR
