# Sourced by build-qt and build-icu: fetches a Debian 12 source package at a pinned version
# and unpacks it with Debian's own patches applied. The .dsc is checked against a pinned
# SHA-256; dpkg-source then checks every tarball against the sums the .dsc lists.

# Adds deb-src lines for the machine's Debian sources when apt knows no source packages.
ensure_debian_source_lines() {
    [ -n "$(apt-cache showsrc dpkg 2>/dev/null)" ] && return 0
    local list=/etc/apt/sources.list.d/debian-src.sources
    awk 'BEGIN { RS = ""; ORS = "\n\n" } { sub(/Types: deb/, "Types: deb-src"); print }' \
        /etc/apt/sources.list.d/debian.sources >"$list"
    apt-get update -qq
}

# Usage: debian_source PACKAGE VERSION DSC_SHA256 FOLDER
# Leaves the patched source in FOLDER; a source unpacked before from the same .dsc is kept,
# so that a build run again after a fix compiles only what changed.
debian_source() {
    local package=$1 version=$2 sum=$3 folder=$4
    local download dsc
    download=$(dirname "$folder")/download
    dsc=${package}_${version#*:}.dsc
    [ "$(cat "$folder.unpacked" 2>/dev/null)" = "$sum  $dsc" ] && return 0
    mkdir -p "$download"
    if ! (cd "$download" && echo "$sum  $dsc" | sha256sum -c --status 2>/dev/null); then
        ensure_debian_source_lines
        (cd "$download" && apt-get source --download-only -qq "$package=$version") || return 1
    fi
    if ! (cd "$download" && echo "$sum  $dsc" | sha256sum -c --status); then
        echo "$download/$dsc does not match the pinned SHA-256 $sum" >&2
        return 1
    fi
    rm -rf "$folder" "$folder.unpacked"
    dpkg-source -x "$download/$dsc" "$folder" >/dev/null \
        || { echo "dpkg-source could not unpack $dsc" >&2; return 1; }
    echo "$sum  $dsc" >"$folder.unpacked"
}

# Installs those of the named Debian packages that are missing.
ensure_debian_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}
