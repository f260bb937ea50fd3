#!/usr/bin/env bash
# Tries Zevrin on a stock Debian 12 or 13 from a Debian machine: makes a root of
# that release from nothing but Debian's archive and runs commands in it, so
# that a change can be tried on both releases as a new user would. Needs root,
# debootstrap and unshare; usage() below lists the commands.
#
# The root is entered with pivot_root in a private mount namespace, not with
# chroot: the kernel refuses new user namespaces to a chrooted process, so the
# web engine's bubblewrap sandbox could not start and the page would run
# unsandboxed. The mounts end with the namespace. The root shares this machine's
# /tmp, so that X servers started inside and outside pick different display
# numbers (X's abstract sockets are shared with the host's network).
set -euo pipefail

die() { echo "debian-root: $*" >&2; exit 1; }
usage() {
  cat >&2 <<'USAGE'
scripts/debian-root.sh RELEASE root  DIR              make DIR a fresh root of RELEASE
                                                      (bookworm or 12, trixie or 13),
                                                      or bring an existing one up to date
scripts/debian-root.sh RELEASE run   DIR FOLDER CMD…  run CMD in the root, in FOLDER (a
                                                      host folder, bound at the same path)
scripts/debian-root.sh RELEASE shell DIR FOLDER       an interactive shell there
scripts/debian-root.sh RELEASE check DIR CHECKOUT     the README's two commands on a fresh
                                                      clone of CHECKOUT's committed HEAD:
                                                      scripts/run.sh in a private Xvfb (the
                                                      window must appear; Ctrl+Q quits it),
                                                      then scripts/test.sh
USAGE
  exit 2
}
[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, mount namespaces)"

# The archive this machine's apt already uses for Debian and for its security
# updates, from its deb822 or one-line sources; nothing (and status 0) when
# its sources name none: the caller says what that means.
host_mirror() {
  local kind=$1 # debian or debian-security
  local uris
  uris=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p'
    sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\{0,1\}\([^[:space:]]\+\).*/\2/p' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null) || true
  tr ' ' '\n' <<<"$uris" | grep -E "/${kind}/?\$" | head -1 || true
}

# Copies in what the root needs from this machine at every entry: name
# resolution, and the certificate authorities and npm settings this machine
# trusts (apt and npm may reach the archives through a proxy that signs with its own).
sync_host_files() {
  local dir=$1
  cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  cp -L /etc/hosts "$dir/etc/hosts" 2>/dev/null || true
  [ ! -f /etc/npmrc ] || cp /etc/npmrc "$dir/etc/npmrc"
  local changed=
  mkdir -p "$dir/usr/local/share/ca-certificates"
  for crt in /usr/local/share/ca-certificates/*.crt; do
    [ -f "$crt" ] || continue
    cmp -s "$crt" "$dir/usr/local/share/ca-certificates/${crt##*/}" && continue
    cp "$crt" "$dir/usr/local/share/ca-certificates/"
    changed=1
  done
  [ -z "$changed" ] || enter "$dir" / update-ca-certificates >/dev/null
}

# Runs a command in the root DIR, in FOLDER (bound from this machine at the same
# path), with a clean environment: the host's variables must not leak in.
#   enter DIR FOLDER CMD...
enter() {
  local dir=$1 folder=$2; shift 2
  local binds=()
  [ "$folder" = / ] || binds+=("$folder")
  # A git worktree's repository lives elsewhere: bind it too, so git works there.
  if [ "$folder" != / ] && git -C "$folder" rev-parse --git-common-dir >/dev/null 2>&1; then
    local common; common=$(cd "$folder" && cd "$(git rev-parse --git-common-dir)" && pwd)
    case "$common" in "$folder"/*) ;; *) binds+=("$common") ;; esac
  fi
  local term=${TERM:-dumb}
  unshare --mount --propagation private --fork -- /bin/bash -euc '
    dir=$1 term=$2 nbinds=$3; shift 3
    binds=("${@:1:nbinds}"); shift "$nbinds"
    folder=$1; shift
    mount --bind "$dir" "$dir"
    mount -t proc proc "$dir/proc"
    mount --rbind /sys "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
    mount -t tmpfs -o mode=755 tmpfs "$dir/run"
    # What a booted system makes in its /run: the folder for lock files.
    mkdir -m 1777 "$dir/run/lock"
    mount --bind /tmp "$dir/tmp"
    for b in "${binds[@]}"; do mkdir -p "$dir$b"; mount --bind "$b" "$dir$b"; done
    mkdir -p "$dir/.oldroot"
    cd "$dir"
    pivot_root . .oldroot
    umount -l /.oldroot
    cd "$folder"
    exec env -i HOME=/root USER=root LOGNAME=root TERM="$term" LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt "$@"
  ' enter "$dir" "$term" "${#binds[@]}" "${binds[@]}" "$folder" "$@"
}

make_root() {
  local dir=$1
  command -v debootstrap >/dev/null || die "needs debootstrap (apt-get install debootstrap)"
  local mirror security
  mirror=$(host_mirror debian)
  security=$(host_mirror debian-security)
  [ -n "$mirror" ] || die "found no Debian archive in this machine's apt sources (/etc/apt/sources.list*): add one"
  [ -n "$security" ] ||
    echo "debian-root: this machine's apt sources name no security archive; the root gets none, as on this machine"
  if [ ! -x "$dir/usr/bin/apt-get" ]; then
    echo "debian-root: making a Debian $version ($suite) root in $dir"
    rm -rf "$dir.partial"
    mkdir -p "$dir.partial"
    debootstrap --variant=minbase --include=ca-certificates,git "$suite" "$dir.partial" "$mirror" ||
      die "debootstrap failed (its log: $dir.partial/debootstrap/debootstrap.log)"
    mkdir -p "$(dirname "$dir")"
    rm -rf "$dir" && mv "$dir.partial" "$dir"
  fi
  {
    echo "Types: deb"
    echo "URIs: $mirror"
    echo "Suites: $suite $suite-updates"
    echo "Components: main"
    echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
    if [ -n "$security" ]; then
      echo
      echo "Types: deb"
      echo "URIs: $security"
      echo "Suites: $suite-security"
      echo "Components: main"
      echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
    fi
  } >"$dir/etc/apt/sources.list.d/debian.sources"
  rm -f "$dir/etc/apt/sources.list"
  sync_host_files "$dir"
  enter "$dir" / apt-get update -q
  enter "$dir" / env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends dist-upgrade
}

# The README's two commands, as a new user runs them after cloning.
check() {
  local dir=$1 checkout
  checkout=$(cd "$2" && pwd)
  local clone; clone=$(mktemp -d /tmp/zevrin-$suite.XXXXXX)
  # The tests' logs outlive the clone, in a folder of the release's.
  local logs=/tmp/zevrin-$suite-test-logs
  rm -rf "$logs"
  # Expanded now: the variables are gone by the time the script exits.
  trap "[ ! -d '$clone/zevrin/build/test-logs' ] || cp -r '$clone/zevrin/build/test-logs' '$logs'; rm -rf '$clone'" EXIT
  git clone --quiet "$checkout" "$clone/zevrin"
  echo "debian-root: a fresh clone of $(git -C "$clone/zevrin" log -1 --format='%h %s')"
  sync_host_files "$dir"
  # The check's own tools: an X server to show the window in, and a way to
  # find it and press Ctrl+Q.
  enter "$dir" / env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends install xvfb xdotool >/dev/null
  enter "$dir" "$clone/zevrin" /bin/bash -uc '
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$1/display" 2>/dev/null &
    xvfb=$!
    trap "kill $xvfb 2>/dev/null" EXIT
    for ((tries = 0; ; tries++)); do
      [ ! -s "$1/display" ] || break
      kill -0 $xvfb 2>/dev/null || { echo "debian-root: Xvfb did not start"; exit 1; }
      [ $tries -lt 300 ] || { echo "debian-root: Xvfb named no display within 30 s"; exit 1; }
      sleep 0.1
    done
    export DISPLAY=:$(cat "$1/display")
    echo "== bash scripts/run.sh"
    start=$SECONDS
    bash scripts/run.sh &
    app=$!
    window=$(timeout 3600 xdotool search --sync --onlyvisible --class zevrin | head -1)
    if [ -z "$window" ]; then echo "debian-root: scripts/run.sh showed no window"; kill $app; wait $app; exit 1; fi
    echo "debian-root: the window appeared after $((SECONDS - start)) s; quitting with Ctrl+Q"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+q
    if ! timeout 60 tail --pid=$app -f /dev/null; then echo "debian-root: Ctrl+Q did not quit it"; kill $app; exit 1; fi
    wait $app || { echo "debian-root: scripts/run.sh ended with status $?"; exit 1; }
    echo "debian-root: scripts/run.sh: the window appeared and Ctrl+Q quit it"
    kill $xvfb; trap - EXIT
    # The test command as it is run from a terminal: with no display of a
    # server since ended.
    unset DISPLAY
    echo "== bash scripts/test.sh"
    start=$SECONDS
    bash scripts/test.sh
    status=$?
    echo "debian-root: scripts/test.sh ended with status $status after $((SECONDS - start)) s; its logs go to $2"
    exit $status
  ' check "$clone" "$logs"
}

[ $# -ge 3 ] || usage
case $1 in
  bookworm | 12) suite=bookworm version=12 ;;
  trixie | 13) suite=trixie version=13 ;;
  *) die "no release \"$1\": bookworm (12) or trixie (13)" ;;
esac
mode=$2 dir=$3
case "$dir" in /*) ;; *) dir=$PWD/$dir ;; esac
shift 3
# A root of another release than the one named is never entered or upgraded.
if [ -f "$dir/etc/os-release" ]; then
  release_of_root=$(. "$dir/etc/os-release" && echo "${VERSION_CODENAME:-}")
  [ "$release_of_root" = "$suite" ] || die "$dir is a ${release_of_root:-unknown} root, not $suite: name another folder"
fi
existing_root() {
  [ -x "$dir/usr/bin/apt-get" ] || die "$dir is no root yet: scripts/debian-root.sh $suite root $dir"
}
case "$mode" in
  root) [ $# -eq 0 ] || usage; make_root "$dir" ;;
  run)
    [ $# -ge 2 ] || usage
    existing_root
    folder=$(cd "$1" && pwd); shift
    sync_host_files "$dir"
    enter "$dir" "$folder" "$@"
    ;;
  shell)
    [ $# -eq 1 ] || usage
    existing_root
    folder=$(cd "$1" && pwd)
    sync_host_files "$dir"
    enter "$dir" "$folder" /bin/bash -l
    ;;
  check)
    [ $# -eq 1 ] || usage
    [ -x "$dir/usr/bin/apt-get" ] || make_root "$dir"
    check "$dir" "$1"
    ;;
  *) usage ;;
esac
