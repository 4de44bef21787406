# What the try-* scripts that keep secrets share; sourced, not run. Each sets `try_name` (its
# name in messages) first; `try_keyring_start` and `try_keyring_stop` also use its temporary
# folder `work`.

# Runs the calling script ("$0" "$@") again inside a private D-Bus session, which ends with it;
# returns when already inside one.
try_private_session() {
  [[ "${NORTAVINE_TRY_SESSION:-}" == 1 ]] && return 0
  local tool
  for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "$try_name: $tool is missing (scripts/deps installs it)" >&2; exit 1; }
  done
  NORTAVINE_TRY_SESSION=1 exec dbus-run-session -- "$@"
}

# Reads the options every try script takes into `keep`, `build` and `servers_only`, and the
# arguments left for nortavine into the array `try_args`.
try_read_options() {
  keep=0
  build=1
  servers_only=0
  while [[ $# -gt 0 ]]; do
    case "$1" in
      --keep) keep=1 ;;
      --no-build) build=0 ;;
      --servers-only) servers_only=1 ;;
      *) break ;;
    esac
    shift
  done
  try_args=("$@")
}

# Builds as scripts/run does (so that its own build step finds nothing left to do), unless
# --no-build, and checks that the given programs of the build folder `dir` are there.
try_build() {
  if ((build)); then
    scripts/deps --tests
    scripts/build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORTAVINE_BUILD_TESTS=OFF -DNORTAVINE_BUILD_BENCH=OFF
  fi
  local built
  for built in "$@"; do
    [[ -x "$built" ]] || { echo "$try_name: $built is not built" >&2; exit 1; }
  done
  [[ -d "$NORTAVINE_ADDON_SDK_DIR/node_modules/stremio-addon-sdk" ]] ||
    modules/catalogs/tests/addon-server/install.sh "$NORTAVINE_ADDON_SDK_DIR"
}

free_port() {
  node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"
}

# Waits until `address` answers, or fails with the log of the server `pid`.
wait_for() {
  local address=$1 pid=$2 log=$3
  for _ in $(seq 1 100); do
    curl -s -o /dev/null "$address" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "$try_name: a server stopped:" >&2; cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  echo "$try_name: nothing answered on $address" >&2
  exit 1
}

# The session's Secret Service: gnome-keyring with its home, data and sockets in the temporary
# folder, so that it neither finds nor disturbs the desktop's keyring. It creates the login
# keyring with a password generated here, which is never shown or written down, and unlocks it.
# Sets `keyring_pid`.
try_keyring_start() {
  local keyring=$work/keyring password try
  mkdir -m 700 "$keyring" "$keyring/run"
  password=$(head -c 24 /dev/urandom | base64)
  printf '%s' "$password" |
    HOME="$keyring" XDG_DATA_HOME="$keyring/data" XDG_CONFIG_HOME="$keyring/config" XDG_CACHE_HOME="$keyring/cache" \
    XDG_RUNTIME_DIR="$keyring/run" gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$work/keyring.log" 2>&1 &
  keyring_pid=$!
  unset password
  for try in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
    kill -0 "$keyring_pid" 2>/dev/null && ((try < 100)) ||
      { echo "$try_name: gnome-keyring did not start:" >&2; cat "$work/keyring.log" >&2; exit 1; }
    sleep 0.05
  done
  unset NORTAVINE_CREDENTIALS
}

try_keyring_stop() {
  if [[ -n "${keyring_pid:-}" ]]; then
    kill "$keyring_pid" 2>/dev/null || true
    wait "$keyring_pid" 2>/dev/null || true
  fi
  rm -rf "$work/keyring"
}
