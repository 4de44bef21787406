# What the try-* scripts share; sourced, not run. Each sets `try_name` (its name in messages)
# first; `try_keyring_start`, `try_keyring_stop` and `try_outside_start` also use its temporary
# folder `work`, `try_clips` its build folder `dir`. Only the scripts that keep secrets run in a
# private session with a keyring of their own.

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

# The clips every stream of the try-outs' add-ons plays (and every trailer), made by ffmpeg once
# and kept in the build folder, so that later runs start at once: 90 s each (the length
# tools/seed-library records its part-watched movies with), 640x360, a moving
# picture (so that a glance tells the player plays) and a tone in an English audio track. Each is
# written under a passing name first, so that a run stopped half way leaves no half clip. Sets
# `clips` to their folder; the add-on server plays them when NORTAVINE_TRY_CLIPS names it.
try_clips() {
  command -v ffmpeg >/dev/null || { echo "$try_name: ffmpeg is missing (scripts/deps --tests installs it)" >&2; exit 1; }
  mkdir -p "$dir/try-clips"
  clips=$(cd "$dir/try-clips" && pwd)
  local spec name source tone file partial
  for spec in "pattern|testsrc2=s=640x360:r=25|440" "counter|testsrc=s=640x360:r=25|550" \
              "bars|smptehdbars=s=640x360:r=25,hue=H=2*PI*t/15|660"; do
    IFS='|' read -r name source tone <<<"$spec"
    file=$clips/$name-640x360-90s.mkv
    [[ -s "$file" ]] && continue
    partial=$clips/.making-$$-$name.mkv
    echo "$try_name: making the clip $file (once)"
    if ! ffmpeg -v error -nostdin -y -f lavfi -i "$source" \
        -f lavfi -i "sine=frequency=$tone:sample_rate=48000:duration=90" -map 0:v -map 1:a -t 90 \
        -c:v libx264 -preset veryfast -crf 30 -g 25 -pix_fmt yuv420p -c:a aac -b:a 48k \
        -metadata:s:a:0 language=eng "$partial" 2>"$partial.log"; then
      echo "$try_name: ffmpeg could not make $file:" >&2
      cat "$partial.log" >&2
      rm -f "$partial" "$partial.log"
      exit 1
    fi
    mv "$partial" "$file"
    rm -f "$partial.log"
  done
}

# The stand-ins of every outside service the app asks at start-up or while browsing
# (tools/outside-services), on a free port and reading the held-open `$work/hold`, and every
# service variable the app reads pointed at them, so that nothing it asks leaves this machine;
# a script's own servers then set their variables over these. A trailer from a video site plays
# a clip of the add-on server whose /play address is the argument, through the yt-dlp stand-in
# put first on PATH (the player finds the tool there by name). A second argument "--offer-update"
# makes the update stand-in offer a release, and puts the package installer stand-in
# (tools/package-installer) first on PATH too, so that the downloaded package is only named, in
# `$work/packages.log`. Sets `outside` (the stand-ins' origin) and `outside_pid`.
try_outside_start() {
  local play=$1 offer=${2:-} port
  port=$(free_port)
  node tools/outside-services/server.js "$port" ${offer:+"$offer"} <"$work/hold" >"$work/outside.log" 2>&1 &
  outside_pid=$!
  outside=http://127.0.0.1:$port
  export NORTAVINE_UPDATE_URL="$outside" NORTAVINE_WEBSITE_URL="$outside" \
    NORTAVINE_TMDB_API="$outside" NORTAVINE_TMDB_IMAGES="$outside" NORTAVINE_IMDB_RATINGS_URL="$outside" \
    NORTAVINE_MDBLIST_URL="$outside" NORTAVINE_MDBLIST_API_URL="$outside" \
    NORTAVINE_TRAKT_API="$outside" NORTAVINE_POSTER_IMAGES="$outside" NORTAVINE_SIMKL_API="$outside" \
    NORTAVINE_PLEX_ACCOUNT_API="$outside" NORTAVINE_STREMIO_API="$outside" \
    NORTAVINE_ANIME_TABLE_URL="$outside/animeapi.tsv" NORTAVINE_ANIME_DUBS_URL="$outside/dubbed_english.json" \
    NORTAVINE_INTRODB_URL="$outside" NORTAVINE_ANISKIP_URL="$outside" NORTAVINE_ANIME_MAPPING_URL="$outside" \
    NORTAVINE_NHL_SCHEDULE_URL="$outside" NORTAVINE_ESPN_URL="$outside" NORTAVINE_SPORTSDB_URL="$outside" \
    NORTAVINE_TRY_TRAILERS="$play"
  export PATH="$root/tools/trailer-lookup:$PATH"
  [[ "$offer" == --offer-update ]] &&
    export PATH="$root/tools/package-installer:$PATH" NORTAVINE_TRY_PACKAGES="$work/packages.log"
  return 0
}

# Prints, for --servers-only, the settings to start `app` with: the session bus and every
# variable the try-out set (no secret is among them).
try_print_settings() {
  local app=$1 line
  echo "$try_name: start the app with these settings:"
  echo "  DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS \\"
  while IFS= read -r line; do
    [[ "$line" == NORTAVINE_ADDON_SDK_DIR=* || "$line" == NORTAVINE_TRY_SESSION=* ]] && continue
    echo "  $line \\"
  done < <(env | grep '^NORTAVINE_' | sort)
  local tools=$root/tools/trailer-lookup
  [[ ":$PATH:" == *":$root/tools/package-installer:"* ]] && tools=$root/tools/package-installer:$tools
  echo "  PATH=$tools:\$PATH $app"
}
